#include "platform/cache/media_download.h"

#include "platform/cache/media_signature.h"
#include "platform/cache/temporary_file.h"

#include "platform/network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>

namespace kivo::platform::detail {

namespace {

// The most a download takes from its reply at once (the reply's buffer holds at most 1 MiB).
constexpr qint64 kDrainChunkBytes = qint64(1) << 20;

// A plain request: no credentials, cookies or headers of the REST clients, and an identity
// encoding so that Content-Length is the length of what lands on disk.
QNetworkRequest mediaRequest(const QUrl& url, std::chrono::milliseconds transferTimeout) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute,
                         QNetworkRequest::Manual);
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(static_cast<int>(transferTimeout.count()));
    return request;
}

}  // namespace

// What the reply's slots and the download share. The slots hold it (and so the file) only
// until finish() disconnects them.
struct MediaDownload::Body {
    QPointer<QNetworkReply> reply;
    std::shared_ptr<TemporaryFile> file;
    qint64 limit = 0;
    QString failure;
    qint64 written = 0;
    // The body's first bytes, until they show what it is: only media is ever committed.
    QByteArray head;
    bool judged = false;
    QMetaObject::Connection announced;
    QMetaObject::Connection arrived;

    void judge() {
        judged = true;
        if (failure.isEmpty() && mediaSignatureOf(head).isEmpty())
            failure = QStringLiteral("not a known media format");
    }

    // Takes what the reply holds; false when it gave nothing (closed, or nothing there), so
    // that no loop over it can spin.
    bool drain() {
        if (!reply || !failure.isEmpty() || !reply->isOpen()) return false;
        // Never more than one byte past the limit: a body without a length that goes on for
        // ever is stopped there, not held. QIODevice::read(n) allocates n bytes up front, so
        // ask for what is there, never for the whole limit.
        const qint64 wanted = std::min(std::max<qint64>(0, limit - written) + 1,
                                       std::clamp<qint64>(reply->bytesAvailable(), 1, kDrainChunkBytes));
        const QByteArray chunk = reply->read(wanted);
        if (chunk.isEmpty()) return false;
        if (written + chunk.size() > limit) {
            failure = QStringLiteral("larger than the cache size limit");
        } else if (!file->write(chunk.constData(), chunk.size())) {
            failure = QStringLiteral("cannot write to the cache: ") + errnoText();
        } else {
            written += chunk.size();
            if (!judged) {
                head.append(chunk.left(kMediaSignatureBytes - head.size()));
                if (head.size() >= kMediaSignatureBytes) judge();
            }
        }
        if (!failure.isEmpty()) reply->abort();
        return failure.isEmpty();
    }

    // The headers: a body announced too large, or a login page or an error document answered
    // with 200, is not the file asked for.
    void checkHeaders() {
        if (!reply) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit && failure.isEmpty()) {
            failure = QStringLiteral("larger than the cache size limit");
            reply->abort();
        }
        const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (failure.isEmpty() && status == 200 && isNonMediaContentType(type)) {
            failure = QStringLiteral("not media: ") + type;
            reply->abort();
        }
    }
};

MediaDownload::MediaDownload(const QUrl& url, std::shared_ptr<TemporaryFile> file,
                             qint64 sizeLimit, std::chrono::milliseconds transferTimeout)
    : body_(std::make_shared<Body>()) {
    body_->file = std::move(file);
    body_->limit = sizeLimit;
    QNetworkReply* reply = sharedNetworkAccessManager()->get(mediaRequest(url, transferTimeout));
    body_->reply = reply;
    // Qt stops reading the socket while this much waits unread.
    reply->setReadBufferSize(qint64(1) << 20);
    body_->announced = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                                        [body = body_] { body->checkHeaders(); });
    body_->arrived = QObject::connect(reply, &QIODevice::readyRead, reply, [body = body_] {
        while (body->drain()) {
        }
    });
}

MediaDownload::~MediaDownload() {
    QObject::disconnect(body_->announced);
    QObject::disconnect(body_->arrived);
}

QNetworkReply* MediaDownload::reply() const { return body_->reply.data(); }

qint64 MediaDownload::received() const { return body_->written; }

QString MediaDownload::finish() {
    Body& b = *body_;
    QNetworkReply* reply = b.reply.data();
    while (reply->bytesAvailable() > 0 && b.drain()) {
    }
    // The slots hold the file: let it go with the caller, not with the reply.
    QObject::disconnect(b.announced);
    QObject::disconnect(b.arrived);
    b.file.reset();
    reply->deleteLater();

    QString reason = b.failure;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 received = b.written;
    if (reason.isEmpty() && reply->error() != QNetworkReply::NoError)
        reason = reply->errorString();
    if (reason.isEmpty() && status != 200) reason = QStringLiteral("HTTP status %1").arg(status);
    if (reason.isEmpty() && length.isValid() && length.toLongLong() != received)
        reason = QStringLiteral("body cut off: %1 of %2 bytes")
                     .arg(received)
                     .arg(length.toLongLong());
    if (reason.isEmpty() && received == 0) reason = QStringLiteral("empty body");
    if (reason.isEmpty() && !b.judged) {
        b.judge();  // a body shorter than the signature window
        reason = b.failure;
    }
    return reason;
}

}  // namespace kivo::platform::detail

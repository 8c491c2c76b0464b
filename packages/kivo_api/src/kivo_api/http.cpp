#include "kivo_api/http.h"

#include "platform/network.h"

#include <QByteArrayView>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <cctype>
#include <memory>

namespace kivo::api {

namespace {

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

enum class Charset { utf8, latin1, ascii };

Charset charsetOf(std::string_view contentType) {
    std::size_t start = contentType.find(';');
    while (start != std::string_view::npos) {
        const std::size_t end = contentType.find(';', start + 1);
        std::string_view param = trim(contentType.substr(start + 1, end == std::string_view::npos
                                                                         ? std::string_view::npos
                                                                         : end - start - 1));
        const std::size_t eq = param.find('=');
        if (eq != std::string_view::npos && iequals(trim(param.substr(0, eq)), "charset")) {
            std::string_view value = trim(param.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            for (auto name : {"iso-8859-1", "iso_8859-1", "latin1", "latin-1", "l1"})
                if (iequals(value, name)) return Charset::latin1;
            for (auto name : {"us-ascii", "ascii"})
                if (iequals(value, name)) return Charset::ascii;
            return Charset::utf8;  // utf-8 itself, and anything we do not know
        }
        start = end;
    }
    return Charset::utf8;
}

constexpr qint64 kReadBufferBytes = qint64(1) << 20;

// How much to ask a reply for: what it holds (at most a buffer's worth), and never more than
// one byte past what the limit still allows, so a body over the limit shows at once.
qint64 boundedRead(const QNetworkReply* reply, qint64 room) {
    return std::min(std::max<qint64>(0, room) + 1,
                    std::clamp<qint64>(reply->bytesAvailable(), 1, kReadBufferBytes));
}

struct Progress {
    enum class Stop { none, tooLarge, pastDeadline };
    Stop stop = Stop::none;
    QByteArray body;
};

RequestLimits& processLimits() {
    static RequestLimits limits;
    return limits;
}

struct DeleteLater {
    void operator()(QNetworkReply* reply) const {
        if (reply) reply->deleteLater();
    }
};

}  // namespace

RequestLimits defaultRequestLimits() { return processLimits(); }

void setDefaultRequestLimits(RequestLimits limits) { processLimits() = limits; }

std::string HttpResponse::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name)) return v;
    return {};
}

QByteArray encodeQuery(const QueryParameters& query) {
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    auto append = [&out](const std::string& text) {
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
                out.append(static_cast<char>(c));
            } else {
                out.append('%');
                out.append(hex[c >> 4]);
                out.append(hex[c & 0xF]);
            }
        }
    };
    bool first = true;
    for (const auto& [key, value] : query) {
        if (!first) out.append('&');
        first = false;
        append(key);
        out.append('=');
        append(value);
    }
    return out;
}

std::string decodeBody(const QByteArray& bytes, std::string_view contentType) {
    switch (charsetOf(contentType)) {
        case Charset::utf8:
            if (QByteArrayView(bytes).isValidUtf8()) return bytes.toStdString();
            return QString::fromUtf8(bytes).toStdString();
        case Charset::latin1:
            return QString::fromLatin1(bytes).toStdString();
        case Charset::ascii: {
            QString text = QString::fromLatin1(bytes);
            for (QChar& c : text)
                if (c.unicode() > 0x7F) c = QChar::ReplacementCharacter;
            return text.toStdString();
        }
    }
    return bytes.toStdString();
}

namespace detail {

QPointer<QNetworkAccessManager> networkOrShared(QNetworkAccessManager* network) {
    return network ? network : platform::sharedNetworkAccessManager();
}

QUrl parseBaseUrl(const std::string& text) {
    if (text.empty()) return QUrl();
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        throw std::invalid_argument("Invalid API base URL \"" + text + "\"");
    return url;
}

QCoro::Task<HttpResponse> send(QPointer<QNetworkAccessManager> network, HttpRequest request) {
    if (!network)
        throw TransportError(QNetworkReply::UnknownNetworkError, "Network access is unavailable");
    if (request.url.host().isEmpty())
        throw TransportError(QNetworkReply::ProtocolUnknownError, "No API base URL is configured");

    QNetworkRequest req(request.url);
    req.setTransferTimeout(static_cast<int>(request.transferTimeout.count()));
    // Redirects may not carry the key to another origin.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.method == "POST" ? network->post(req, request.body) : network->get(req));
    QNetworkReply* raw = reply.get();
    // Qt stops reading the socket while this much waits unread, so memory stays bounded
    // between two turns of the event loop too.
    raw->setReadBufferSize(kReadBufferBytes);

    // The body is taken as it arrives, so that a body over the limit is refused at its first
    // byte too many (or at its announced length) instead of being held whole.
    auto progress = std::make_shared<Progress>();
    const qint64 limit = request.maxResponseBytes;
    const auto refuse = [raw, progress](Progress::Stop why) {
        if (progress->stop != Progress::Stop::none) return;
        progress->stop = why;
        progress->body = QByteArray();
        raw->abort();
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, limit, refuse] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit) refuse(Progress::Stop::tooLarge);
    });
    QObject::connect(raw, &QIODevice::readyRead, raw, [raw, progress, limit, refuse] {
        if (progress->stop != Progress::Stop::none) return;
        // QIODevice::read(n) allocates n bytes before it reads: ask for what is there.
        while (raw->isOpen() && raw->bytesAvailable() > 0 && progress->stop == Progress::Stop::none) {
            const QByteArray chunk = raw->read(boundedRead(raw, limit - progress->body.size()));
            if (chunk.isEmpty()) break;
            progress->body.append(chunk);
            if (progress->body.size() > limit) refuse(Progress::Stop::tooLarge);
        }
    });
    // The transfer time-out restarts with every byte; the deadline does not.
    auto* deadline = new QTimer(raw);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, raw,
                     [refuse] { refuse(Progress::Stop::pastDeadline); });
    deadline->start(request.deadline);

    co_await raw;
    deadline->stop();

    switch (progress->stop) {
        case Progress::Stop::tooLarge:
            throw TransportError(QNetworkReply::UnknownContentError,
                                 "Response body larger than " + std::to_string(limit) + " bytes");
        case Progress::Stop::pastDeadline:
            throw TransportError(QNetworkReply::TimeoutError,
                                 "Operation did not finish within its deadline of " +
                                     std::to_string(request.deadline.count()) + " ms");
        case Progress::Stop::none: break;
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // The only other thing that cancels our requests is the transfer time-out.
        throw TransportError(QNetworkReply::TimeoutError,
                             "Operation timed out after " +
                                 std::to_string(request.transferTimeout.count()) + " ms");
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status, or a connection that ended after the head: the response is not whole.
    if (!status.isValid() || error == QNetworkReply::RemoteHostClosedError)
        throw TransportError(error, reply->errorString().toStdString());

    while (reply->isOpen() && reply->bytesAvailable() > 0 && progress->body.size() <= limit) {
        const QByteArray chunk = reply->read(boundedRead(raw, limit - progress->body.size()));
        if (chunk.isEmpty()) break;
        progress->body.append(chunk);
    }
    if (progress->body.size() > limit)
        throw TransportError(QNetworkReply::UnknownContentError,
                             "Response body larger than " + std::to_string(limit) + " bytes");

    HttpResponse response;
    response.statusCode = status.toInt();
    const auto pairs = reply->rawHeaderPairs();
    response.headers.reserve(static_cast<std::size_t>(pairs.size()));
    for (const auto& [name, value] : pairs)
        response.headers.emplace_back(name.toStdString(), value.toStdString());
    response.body = decodeBody(progress->body, response.header("content-type"));
    co_return response;
}

}  // namespace detail

}  // namespace kivo::api

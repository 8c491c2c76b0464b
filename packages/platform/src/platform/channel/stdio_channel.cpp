#include "platform/channel/stdio_channel.h"

#include "platform/json_limits.h"

#include <QFileDevice>
#include <QIODevice>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include <utility>

namespace kivo::platform {

using nlohmann::ordered_json;

struct StdioChannel::Waiting {
    QString method;
    Completion<MethodReply> done;
    QTimer* timer = nullptr;
};

// The module endpoint's way out: writes through the channel while it lives.
class StdioTransport final : public ChannelTransport {
public:
    explicit StdioTransport(StdioChannel* owner) : owner_(owner) {}
    QCoro::Task<MethodReply> send(MethodCall call) override {
        if (!owner_) return closedReply();
        return owner_->sendCall(std::move(call));
    }

private:
    static QCoro::Task<MethodReply> closedReply() {
        co_return MethodReply::error(QStringLiteral("the stdio channel is closed"));
    }
    QPointer<StdioChannel> owner_;
};

namespace {

QCoro::Task<MethodReply> readyReply(MethodReply reply) { co_return reply; }

// nlohmann's messages start with "[json.exception.parse_error.101] ": keep the readable part.
QString parseErrorText(const char* what) {
    QString text = QString::fromUtf8(what);
    if (text.startsWith(QLatin1Char('['))) {
        const auto end = text.indexOf(QLatin1String("] "));
        if (end > 0) text = text.mid(end + 2);
    }
    return text;
}

std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

StdioChannel::StdioChannel(int inputFd, int outputFd, QObject* parent, QString name)
    : QObject(parent), channel_(std::move(name)), inputFd_(inputFd), outputFd_(outputFd) {
    channel_.setTransport(std::make_shared<StdioTransport>(this));
    notifier_ = new QSocketNotifier(inputFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StdioChannel::readFromDescriptor);
}

StdioChannel::StdioChannel(QIODevice* input, QIODevice* output, QObject* parent, QString name)
    : QObject(parent), channel_(std::move(name)), inputDevice_(input), outputDevice_(output) {
    channel_.setTransport(std::make_shared<StdioTransport>(this));
    if (!input) {
        inputOpen_ = false;
        return;
    }
    connect(input, &QIODevice::readyRead, this, &StdioChannel::readFromDevice);
    connect(input, &QIODevice::readChannelFinished, this, [this] {
        readFromDevice();
        endOfInput();
    });
    connect(input, &QIODevice::aboutToClose, this, [this] {
        readFromDevice();
        endOfInput();
    });
    // Bytes that arrived before the channel existed.
    if (input->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &StdioChannel::readFromDevice, Qt::QueuedConnection);
}

StdioChannel::~StdioChannel() { close(); }

std::unique_ptr<StdioChannel> StdioChannel::forStandardStreams(QObject* parent) {
    ::signal(SIGPIPE, SIG_IGN);
    return std::make_unique<StdioChannel>(STDIN_FILENO, STDOUT_FILENO, parent);
}

void StdioChannel::close() {
    if (inputOpen_) {
        inputOpen_ = false;
        if (notifier_) notifier_->setEnabled(false);
        if (inputDevice_) inputDevice_->disconnect(this);
    }
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [id, w] : waiting)
        w->done.complete(MethodReply::error(
            QStringLiteral("the stdio channel closed before the host answered %1").arg(w->method)));
    // Lines still buffered in a socket or process device go out before the channel ends.
    if (outputDevice_ && outputDevice_->isOpen()) {
        while (outputDevice_->bytesToWrite() > 0 && outputDevice_->waitForBytesWritten(1000)) {
        }
    }
}

void StdioChannel::readFromDescriptor() {
    if (!inputOpen_) return;
    char buffer[65536];
    const ssize_t n = ::read(inputFd_, buffer, sizeof buffer);
    if (n > 0) {
        takeBytes(QByteArray(buffer, qsizetype(n)));
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0) qWarning("stdio channel: reading the input failed: %s", std::strerror(errno));
    endOfInput();
}

void StdioChannel::readFromDevice() {
    if (!inputOpen_ || !inputDevice_) return;
    while (inputDevice_->bytesAvailable() > 0) {
        const QByteArray bytes = inputDevice_->readAll();
        if (bytes.isEmpty()) break;
        takeBytes(bytes);
        if (!inputOpen_ || !inputDevice_) return;
    }
}

// Every byte is looked at once: a line is searched for its newline only in the bytes that
// just arrived, and a line over the limit is answered and skipped instead of kept.
void StdioChannel::takeBytes(const QByteArray& bytes) {
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', from);
        const qsizetype end = newline < 0 ? bytes.size() : newline;
        if (skippingLine_) {
            if (newline < 0) return;
            skippingLine_ = false;
        } else if (pending_.size() + (end - from) > maxLineLength_) {
            pending_ = QByteArray();
            writeError(nullptr, QStringLiteral("the line is longer than %1 bytes; it was dropped")
                                    .arg(maxLineLength_));
            if (newline < 0) {
                skippingLine_ = true;
                return;
            }
        } else {
            pending_.append(bytes.constData() + from, end - from);
            if (newline < 0) return;
            const QByteArray line = std::exchange(pending_, QByteArray());
            handleLine(line);
        }
        from = end + 1;
    }
}

void StdioChannel::endOfInput() {
    if (!inputOpen_) return;
    // A last line without its newline still counts (unless it was refused).
    if (!skippingLine_ && !pending_.trimmed().isEmpty()) {
        const QByteArray line = pending_;
        pending_.clear();
        handleLine(line);
    }
    pending_.clear();
    skippingLine_ = false;
    inputOpen_ = false;
    if (notifier_) notifier_->setEnabled(false);
    if (inputDevice_) inputDevice_->disconnect(this);
    // No reply can come any more.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [id, w] : waiting)
        w->done.complete(MethodReply::error(
            QStringLiteral("the host closed the channel before answering %1").arg(w->method)));
    emit inputClosed();
}

void StdioChannel::handleLine(const QByteArray& raw) {
    QByteArray line = raw;
    if (line.endsWith('\r')) line.chop(1);
    if (line.trimmed().isEmpty()) return;

    ordered_json message;
    try {
        message = parseJson(std::string_view(line.constData(), std::size_t(line.size())));
    } catch (const ordered_json::parse_error& e) {
        writeError(nullptr, QStringLiteral("the line is not valid JSON: %1").arg(parseErrorText(e.what())));
        return;
    }
    if (!message.is_object()) {
        writeError(nullptr, QStringLiteral("the line is not a JSON object"));
        return;
    }
    const auto idIt = message.find("id");
    if (idIt == message.end() || idIt->is_null()) {
        writeError(nullptr, QStringLiteral("the message has no \"id\""));
        return;
    }
    if (!idIt->is_number_integer()) {
        writeError(nullptr, QStringLiteral("the message's \"id\" is not an integer"));
        return;
    }
    const ordered_json id = *idIt;
    if (message.contains("method"))
        handleCall(message, id);
    else
        handleReply(message, id);
}

void StdioChannel::handleCall(const ordered_json& message, const ordered_json& id) {
    const auto& method = message["method"];
    if (!method.is_string() || method.get_ref<const std::string&>().empty()) {
        writeError(id, QStringLiteral("the message's \"method\" is not a non-empty text"));
        return;
    }
    MethodCall call{QString::fromStdString(method.get<std::string>()), {}};
    if (auto it = message.find("arguments"); it != message.end())
        call.arguments = MethodArgument::fromJson(*it);
    answerHostCall(this, id, channel_.handleIncomingCall(std::move(call)));
}

QCoro::Task<> StdioChannel::answerHostCall(QPointer<StdioChannel> self, ordered_json id,
                                           QCoro::Task<MethodResult> pending) {
    const MethodResult result = co_await std::move(pending);
    if (self) self->writeResult(id, result);
}

void StdioChannel::handleReply(const ordered_json& message, const ordered_json& idJson) {
    const bool hasResult = message.contains("result");
    const bool hasError = message.contains("error");
    const bool notImplemented =
        message.contains("notImplemented") && message["notImplemented"] == true;
    if (!hasResult && !hasError && !notImplemented) {
        writeError(idJson, QStringLiteral("the message has no \"method\""));
        return;
    }
    const qint64 id = idJson.is_number_unsigned()
                          ? qint64(std::min<std::uint64_t>(idJson.get<std::uint64_t>(), INT64_MAX))
                          : idJson.get<std::int64_t>();
    const auto it = waiting_.find(id);
    if (it == waiting_.end()) {
        qWarning("stdio channel: dropped a reply to %lld, which no call is waiting for",
                 static_cast<long long>(id));
        return;
    }
    const QString method = it->second->method;
    MethodReply reply;
    if (notImplemented) {
        reply = MethodReply::notImplemented();
    } else if (hasError) {
        const auto& error = message["error"];
        const auto messageIt = error.is_object() ? error.find("message") : error.end();
        if (error.is_object() && messageIt != error.end() && messageIt->is_string())
            reply = MethodReply::error(QString::fromStdString(messageIt->get<std::string>()));
        else
            reply = MethodReply::error(
                QStringLiteral("the host answered %1 with an error without a message text")
                    .arg(method));
    } else {
        const auto& result = message["result"];
        if (result.is_null())
            reply = MethodReply::success();
        else if (result.is_string())
            reply = MethodReply::success(QString::fromStdString(result.get<std::string>()));
        else
            reply = MethodReply::error(
                QStringLiteral("the host answered %1 with a result that is not text").arg(method));
    }
    finishWaiting(id, std::move(reply));
}

void StdioChannel::finishWaiting(qint64 id, MethodReply reply) {
    const auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    auto waiting = std::move(it->second);
    waiting_.erase(it);
    delete waiting->timer;
    waiting->done.complete(std::move(reply));
}

QCoro::Task<MethodReply> StdioChannel::sendCall(MethodCall call) {
    const qint64 id = nextId_++;
    ordered_json line;
    line["id"] = id;
    line["method"] = utf8(call.method);
    line["arguments"] = call.arguments.toJson();
    writeLine(line);
    if (outputBroken_)
        return readyReply(MethodReply::error(
            QStringLiteral("could not write the call of %1 to the host").arg(call.method)));
    if (replyTimeout_.count() <= 0) return readyReply(MethodReply::success());
    if (!inputOpen_)
        return readyReply(MethodReply::error(
            QStringLiteral("the host closed the channel; %1 gets no reply").arg(call.method)));

    auto waiting = std::make_unique<Waiting>();
    waiting->method = call.method;
    waiting->timer = new QTimer(this);
    waiting->timer->setSingleShot(true);
    const auto timeout = replyTimeout_;
    connect(waiting->timer, &QTimer::timeout, this, [this, id, method = call.method, timeout] {
        finishWaiting(id, MethodReply::error(QStringLiteral("the host did not answer %1 within %2 ms")
                                                 .arg(method)
                                                 .arg(qint64(timeout.count()))));
    });
    waiting->timer->start(timeout);
    auto task = waiting->done.wait();
    waiting_.emplace(id, std::move(waiting));
    return task;
}

void StdioChannel::writeError(const ordered_json& id, const QString& message) {
    ordered_json line;
    line["id"] = id;
    line["error"] = {{"message", utf8(message)}};
    writeLine(line);
}

void StdioChannel::writeResult(const ordered_json& id, const MethodResult& result) {
    ordered_json line;
    line["id"] = id;
    switch (result.kind()) {
        case MethodResult::Kind::success:
            line["result"] = result.result() ? ordered_json(utf8(*result.result())) : ordered_json();
            break;
        case MethodResult::Kind::error:
            line["error"] = {{"message", utf8(result.errorMessage())}};
            break;
        case MethodResult::Kind::notImplemented:
            line["error"] = {{"message", "not implemented"}};
            line["notImplemented"] = true;
            break;
    }
    writeLine(line);
}

void StdioChannel::writeLine(const ordered_json& message) {
    if (outputBroken_) return;
    std::string text = message.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    text.push_back('\n');
    if (outputFd_ >= 0) {
        const char* data = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t n = ::write(outputFd_, data, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                qWarning("stdio channel: writing to the host failed: %s", std::strerror(errno));
                outputBroken_ = true;
                return;
            }
            data += n;
            left -= std::size_t(n);
        }
        return;
    }
    if (!outputDevice_ || !outputDevice_->isOpen()) {
        qWarning("stdio channel: the output device is closed; a line was dropped");
        outputBroken_ = true;
        return;
    }
    if (outputDevice_->write(text.data(), qint64(text.size())) != qint64(text.size())) {
        qWarning("stdio channel: writing to the host failed: %s",
                 qPrintable(outputDevice_->errorString()));
        outputBroken_ = true;
        return;
    }
    if (auto* file = qobject_cast<QFileDevice*>(outputDevice_.data())) file->flush();
}

}  // namespace kivo::platform

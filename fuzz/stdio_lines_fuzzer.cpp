// The stdio channel's line reader under libFuzzer. The input arrives in pieces (the first
// byte picks their size) on a channel with a small line limit, while a call to the host waits
// for its reply, so that calls, replies, bad lines, long lines and partial lines all meet.
// Every call is answered; nothing may crash, hang or leak.
#include "platform/channel/stdio_channel.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstdint>
#include <memory>

using namespace kivo::platform;

namespace {

// A sequential input that hands over what it is fed.
class FeedDevice : public QIODevice {
public:
    FeedDevice() { open(QIODevice::ReadOnly); }
    void feed(const QByteArray& bytes) {
        buffer_.append(bytes);
        emit readyRead();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return buffer_.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 max) override {
        const qint64 n = std::min<qint64>(max, buffer_.size());
        std::memcpy(data, buffer_.constData(), std::size_t(n));
        buffer_.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray buffer_;
};

QCoro::Task<MethodResult> answer(MethodCall call) {
    if (call.arguments.value()) co_return MethodResult::error(QStringLiteral("not text"));
    co_return MethodResult::success(call.arguments.text() ? *call.arguments.text() : QString());
}

QCoro::Task<> askHost(MethodChannel& channel) {
    auto reply = co_await channel.invokeMethod(QStringLiteral("receiveResult"), QStringLiteral("{}"));
    Q_UNUSED(reply);
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);  // dropped replies warn on every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    FeedDevice input;
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    {
        StdioChannel channel(&input, &output);
        channel.setMaxLineLength(512);
        channel.setReplyTimeout(std::chrono::hours(1));
        channel.channel().setMethodCallHandler(answer);
        askHost(channel.channel());  // id 1 waits for a reply line
        for (std::size_t at = 1; at < size; at += piece)
            input.feed(QByteArray(reinterpret_cast<const char*>(data) + at,
                                  qsizetype(std::min(piece, size - at))));
    }
    // The waiting call ended with the channel; its frame resumes on the next turn.
    QCoreApplication::processEvents();
    return 0;
}

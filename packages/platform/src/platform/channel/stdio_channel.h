#pragma once
// The stdio transport: one JSON object per line, for hosts in another process and for
// end-to-end tests.
//
//   host -> module  {"id":1,"method":"getResult","arguments":"<text>"}
//   module -> host  {"id":1,"result":null}   or   {"id":1,"error":{"message":"<text>"}}
//   module -> host  {"id":7,"method":"receiveResult","arguments":"<text>"}
//   host -> module  {"id":7,"result":null}   (optional; matched by id)
//
// A line with "method" is a call, a line without it is a reply to one of the module's calls.
// "arguments" that are missing or null mean no argument; a string is text; any other JSON
// value reaches the handler as a non-text argument, so the handler answers it with its own
// error. "id" must be an integer; calls and replies have separate id spaces. A handler that
// succeeds with a result text writes "result":"<text>". When no handler is registered the
// reply is an error that also carries "notImplemented":true; the host may reply the same way.
// A malformed call is answered with an error naming the fault ("id":null when no id could
// be read) and reaches no handler. A line longer than maxLineLength() bytes (default
// kMaxStdioLineLength, 1 MiB) or nested deeper than kMaxJsonDepth is answered with an error
// ("id":null) and dropped unread; reading goes on after its newline. Blank lines are ignored. A reply that matches no waiting
// call is dropped with a warning on stderr (answering it could be mistaken for a reply).
//
// Input is read on the GUI thread without blocking it (QSocketNotifier on a descriptor, or
// readyRead of a QIODevice); every output line is written and flushed at once.

#include "platform/channel/method_channel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <map>
#include <memory>

class QIODevice;
class QSocketNotifier;
class QTimer;

namespace kivo::platform {

// Longest line the channel reads; configuration messages are a few kilobytes.
inline constexpr qsizetype kMaxStdioLineLength = qsizetype(1) << 20;

class StdioChannel : public QObject {
    Q_OBJECT
public:
    // Reads lines from `inputFd` and writes to `outputFd`; neither is closed by the channel.
    StdioChannel(int inputFd, int outputFd, QObject* parent = nullptr,
                 QString name = MethodChannel::defaultName());
    // Reads lines from `input` (readyRead; end of input on readChannelFinished or close) and
    // writes to `output`, which may be the same device. The devices are not owned.
    StdioChannel(QIODevice* input, QIODevice* output, QObject* parent = nullptr,
                 QString name = MethodChannel::defaultName());
    ~StdioChannel() override;

    // The process's stdin and stdout. Also ignores SIGPIPE, so a host that stopped reading
    // turns into a failed write instead of killing the process.
    static std::unique_ptr<StdioChannel> forStandardStreams(QObject* parent = nullptr);

    // The module side: register the handler of host calls here and invoke host methods.
    MethodChannel& channel() { return channel_; }

    // How long a call to the host waits for its reply before it ends with an error.
    // Zero: calls to the host complete with success as soon as their line is written.
    void setReplyTimeout(std::chrono::milliseconds timeout) { replyTimeout_ = timeout; }
    std::chrono::milliseconds replyTimeout() const { return replyTimeout_; }

    // Lines longer than this (without their newline) are refused and skipped.
    void setMaxLineLength(qsizetype bytes) { maxLineLength_ = bytes; }
    qsizetype maxLineLength() const { return maxLineLength_; }

    bool isInputOpen() const { return inputOpen_; }
    int waitingCallCount() const { return int(waiting_.size()); }

    // Stops reading, ends the waiting calls with an error and flushes the output. Later calls
    // to the host are still written, and answers of running handlers too.
    void close();

signals:
    // The input reached its end (the host closed its side) or was closed.
    void inputClosed();

private:
    struct Waiting;
    friend class StdioTransport;
    static QCoro::Task<> answerHostCall(QPointer<StdioChannel> self, nlohmann::ordered_json id,
                                        QCoro::Task<MethodResult> pending);

    void readFromDescriptor();
    void readFromDevice();
    void takeBytes(const QByteArray& bytes);
    void endOfInput();
    void handleLine(const QByteArray& line);
    void handleCall(const nlohmann::ordered_json& message, const nlohmann::ordered_json& id);
    void handleReply(const nlohmann::ordered_json& message, const nlohmann::ordered_json& id);
    void writeError(const nlohmann::ordered_json& id, const QString& message);
    void writeResult(const nlohmann::ordered_json& id, const MethodResult& result);
    void writeLine(const nlohmann::ordered_json& message);
    void finishWaiting(qint64 id, MethodReply reply);
    QCoro::Task<MethodReply> sendCall(MethodCall call);

    MethodChannel channel_;
    std::chrono::milliseconds replyTimeout_{std::chrono::seconds(10)};

    int inputFd_ = -1;
    int outputFd_ = -1;
    QPointer<QIODevice> inputDevice_;
    QPointer<QIODevice> outputDevice_;
    QSocketNotifier* notifier_ = nullptr;
    bool inputOpen_ = true;
    bool outputBroken_ = false;
    QByteArray pending_;          // the line read so far, without its newline
    bool skippingLine_ = false;   // inside a refused line, until its newline
    qsizetype maxLineLength_ = kMaxStdioLineLength;

    qint64 nextId_ = 1;
    std::map<qint64, std::unique_ptr<Waiting>> waiting_;
};

}  // namespace kivo::platform

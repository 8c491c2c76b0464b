#pragma once
// A named method channel between the module and its host, with calls in both directions.
// Arguments and results are text (the callers put JSON in it; the channel never parses it).
// The channel itself knows nothing of the wire: a ChannelTransport carries outgoing calls,
// and a transport hands incoming calls to handleIncomingCall().

#include "platform/channel/completion.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#ifndef KIVO_CHANNEL_NAME
#error "KIVO_CHANNEL_NAME must be defined by the build (kivo_platform defines it)"
#endif

namespace kivo::platform {

// The argument of a call: no argument, a text, or a value of another type. Transports that
// can carry other values (the stdio lines carry JSON) hand them on as `value`, so the
// receiving handler decides how to answer an argument that is not text.
class MethodArgument {
public:
    MethodArgument() = default;  // no argument
    MethodArgument(QString text) : value_(std::move(text)) {}
    MethodArgument(const char* text) : value_(QString::fromUtf8(text)) {}
    // JSON string -> text, null -> no argument, anything else -> value.
    static MethodArgument fromJson(const nlohmann::ordered_json& json);

    bool isNone() const { return std::holds_alternative<std::monostate>(value_); }
    bool isText() const { return std::holds_alternative<QString>(value_); }
    bool isValue() const { return std::holds_alternative<nlohmann::ordered_json>(value_); }

    // Null when the argument is not text.
    const QString* text() const { return std::get_if<QString>(&value_); }
    const nlohmann::ordered_json* value() const {
        return std::get_if<nlohmann::ordered_json>(&value_);
    }

    nlohmann::ordered_json toJson() const;
    // "no argument", "a text", "a number", "a boolean", "an object", "an array": for messages.
    QString kindName() const;

    bool operator==(const MethodArgument&) const = default;

private:
    std::variant<std::monostate, QString, nlohmann::ordered_json> value_;
};

struct MethodCall {
    QString method;
    MethodArgument arguments;
    bool operator==(const MethodCall&) const = default;
};

// The outcome of a call: success (with an optional result text), an error with a message,
// or "not implemented" (the other side has no handler). Handlers return it; callers receive
// it as MethodReply.
class MethodResult {
public:
    enum class Kind { success, error, notImplemented };

    MethodResult() = default;  // success without a result value
    static MethodResult success(std::optional<QString> result = std::nullopt);
    static MethodResult error(QString message);
    static MethodResult notImplemented();

    Kind kind() const { return kind_; }
    bool isSuccess() const { return kind_ == Kind::success; }
    bool isError() const { return kind_ == Kind::error; }
    bool isNotImplemented() const { return kind_ == Kind::notImplemented; }
    const std::optional<QString>& result() const { return result_; }
    const QString& errorMessage() const { return errorMessage_; }

    // "success", "success(<text>)", "error(<message>)", "notImplemented": for logs and tests.
    QString toString() const;

    bool operator==(const MethodResult&) const = default;

private:
    Kind kind_ = Kind::success;
    std::optional<QString> result_;
    QString errorMessage_;
};
using MethodReply = MethodResult;

// Carries calls from one endpoint to the other side. A transport's send() must not keep
// references to its caller across suspension; the channel keeps the transport alive until
// the reply arrives.
class ChannelTransport {
public:
    virtual ~ChannelTransport() = default;
    virtual QCoro::Task<MethodReply> send(MethodCall call) = 0;
};

namespace detail {
struct ChannelState;
}

class MethodChannel {
public:
    // The handler of incoming calls. It is copied for every call and the copy lives until
    // the call completes, so a coroutine lambda may use its captures across co_await; it
    // must not capture raw pointers to objects that can die meanwhile. A handler that
    // throws answers with an error carrying the exception's text.
    using Handler = std::function<QCoro::Task<MethodResult>(MethodCall)>;

    explicit MethodChannel(QString name = defaultName());
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    // The build-time channel name shared with the host.
    static QString defaultName() { return QStringLiteral(KIVO_CHANNEL_NAME); }
    const QString& name() const;

    // Replaces the previous handler; an empty handler answers calls with "not implemented".
    // Calls already running finish with the handler they started with.
    void setMethodCallHandler(Handler handler);
    bool hasMethodCallHandler() const;

    // Calls a method on the other side. Never throws: transport failures, a closed peer and
    // a missing transport arrive as error replies.
    QCoro::Task<MethodReply> invokeMethod(QString method, MethodArgument arguments = {});

    // For transports: runs the current handler on one incoming call.
    QCoro::Task<MethodResult> handleIncomingCall(MethodCall call) const;

    void setTransport(std::shared_ptr<ChannelTransport> transport);

    // For transports that must reach this endpoint without owning it.
    std::weak_ptr<detail::ChannelState> state() const;

private:
    std::shared_ptr<detail::ChannelState> state_;
};

namespace detail {
struct ChannelState {
    QString name;
    MethodChannel::Handler handler;
    std::shared_ptr<ChannelTransport> transport;
};

// Runs `handler` (a copy, kept in the coroutine frame) on one call.
QCoro::Task<MethodResult> runHandler(MethodChannel::Handler handler, MethodCall call);
}  // namespace detail

}  // namespace kivo::platform

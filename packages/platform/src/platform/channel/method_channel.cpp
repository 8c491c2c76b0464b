#include "platform/channel/method_channel.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <exception>
#include <unordered_set>

namespace kivo::platform {

namespace detail {

namespace {

// Waiters whose turn of the event loop has not come yet. Owners that die after the last turn
// (the module's objects go after the application's event loop has ended) still complete
// their waiters; those are resumed when the application object goes, or their frames leak.
std::unordered_set<void*>& pendingResumes() {
    static std::unordered_set<void*> pending;
    return pending;
}

void resumeIfPending(std::coroutine_handle<> handle) {
    if (pendingResumes().erase(handle.address())) handle.resume();
}

void resumeAllPending() {
    while (!pendingResumes().empty()) {
        void* address = *pendingResumes().begin();
        resumeIfPending(std::coroutine_handle<>::from_address(address));
    }
}

}  // namespace

void resumeLater(std::coroutine_handle<> handle) {
    auto* app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown()) {
        handle.resume();
        return;
    }
    static QPointer<QCoreApplication> drainedBy;
    if (drainedBy != app) {
        drainedBy = app;
        qAddPostRoutine(resumeAllPending);
    }
    pendingResumes().insert(handle.address());
    QMetaObject::invokeMethod(app, [handle] { resumeIfPending(handle); }, Qt::QueuedConnection);
}

QCoro::Task<MethodResult> runHandler(MethodChannel::Handler handler, MethodCall call) {
    if (!handler) co_return MethodResult::notImplemented();
    const QString method = call.method;
    try {
        MethodResult result = co_await handler(std::move(call));
        co_return result;
    } catch (const std::exception& e) {
        co_return MethodResult::error(QString::fromUtf8(e.what()));
    } catch (...) {
        co_return MethodResult::error(QStringLiteral("the handler of %1 failed").arg(method));
    }
}

}  // namespace detail

namespace {

QCoro::Task<MethodReply> sendThrough(std::shared_ptr<ChannelTransport> transport, QString name,
                                     MethodCall call) {
    if (!transport)
        co_return MethodReply::error(QStringLiteral("channel %1 is not connected").arg(name));
    try {
        MethodReply reply = co_await transport->send(std::move(call));
        co_return reply;
    } catch (const std::exception& e) {
        co_return MethodReply::error(QString::fromUtf8(e.what()));
    }
}

}  // namespace

MethodArgument MethodArgument::fromJson(const nlohmann::ordered_json& json) {
    if (json.is_null()) return {};
    if (json.is_string()) return MethodArgument(QString::fromStdString(json.get<std::string>()));
    MethodArgument a;
    a.value_ = json;
    return a;
}

nlohmann::ordered_json MethodArgument::toJson() const {
    if (auto t = text()) return t->toStdString();
    if (auto v = value()) return *v;
    return nullptr;
}

QString MethodArgument::kindName() const {
    if (isNone()) return QStringLiteral("no argument");
    if (isText()) return QStringLiteral("a text");
    switch (value()->type()) {
        case nlohmann::ordered_json::value_t::boolean:
            return QStringLiteral("a boolean");
        case nlohmann::ordered_json::value_t::number_integer:
        case nlohmann::ordered_json::value_t::number_unsigned:
        case nlohmann::ordered_json::value_t::number_float:
            return QStringLiteral("a number");
        case nlohmann::ordered_json::value_t::object:
            return QStringLiteral("an object");
        case nlohmann::ordered_json::value_t::array:
            return QStringLiteral("an array");
        default:
            return QStringLiteral("a value that is not text");
    }
}

MethodResult MethodResult::success(std::optional<QString> result) {
    MethodResult r;
    r.result_ = std::move(result);
    return r;
}

MethodResult MethodResult::error(QString message) {
    MethodResult r;
    r.kind_ = Kind::error;
    r.errorMessage_ = std::move(message);
    return r;
}

MethodResult MethodResult::notImplemented() {
    MethodResult r;
    r.kind_ = Kind::notImplemented;
    return r;
}

QString MethodResult::toString() const {
    switch (kind_) {
        case Kind::success:
            return result_ ? QStringLiteral("success(%1)").arg(*result_) : QStringLiteral("success");
        case Kind::error:
            return QStringLiteral("error(%1)").arg(errorMessage_);
        case Kind::notImplemented:
            return QStringLiteral("notImplemented");
    }
    return {};
}

MethodChannel::MethodChannel(QString name)
    : state_(std::make_shared<detail::ChannelState>(detail::ChannelState{std::move(name), {}, {}})) {}

MethodChannel::~MethodChannel() = default;

const QString& MethodChannel::name() const { return state_->name; }

void MethodChannel::setMethodCallHandler(Handler handler) { state_->handler = std::move(handler); }

bool MethodChannel::hasMethodCallHandler() const { return bool(state_->handler); }

QCoro::Task<MethodReply> MethodChannel::invokeMethod(QString method, MethodArgument arguments) {
    return sendThrough(state_->transport, state_->name,
                       MethodCall{std::move(method), std::move(arguments)});
}

QCoro::Task<MethodResult> MethodChannel::handleIncomingCall(MethodCall call) const {
    return detail::runHandler(state_->handler, std::move(call));
}

void MethodChannel::setTransport(std::shared_ptr<ChannelTransport> transport) {
    state_->transport = std::move(transport);
}

std::weak_ptr<detail::ChannelState> MethodChannel::state() const { return state_; }

}  // namespace kivo::platform

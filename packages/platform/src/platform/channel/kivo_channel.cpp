#include "platform/channel/kivo_channel.h"

#include "platform/channel/completion.h"
#include "platform/channel/in_process_channel.h"
#include "platform/channel/kivo_channel_bridge.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QThread>
#include <QMetaObject>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

using kivo::platform::Completion;
using kivo::platform::MethodCall;
using kivo::platform::MethodReply;
using kivo::platform::MethodResult;

// A host call to the module that still owes its callback.
struct PendingInvoke {
    kivo_channel_reply_fn onReply = nullptr;
    void* userData = nullptr;
    bool answered = false;

    void answer(const MethodReply& reply) {
        if (answered) return;
        answered = true;
        if (!onReply) return;
        switch (reply.kind()) {
            case MethodResult::Kind::success:
                if (reply.result()) {
                    const QByteArray text = reply.result()->toUtf8();
                    onReply(userData, KIVO_CHANNEL_SUCCESS, text.constData());
                } else {
                    onReply(userData, KIVO_CHANNEL_SUCCESS, nullptr);
                }
                break;
            case MethodResult::Kind::error: {
                const QByteArray text = reply.errorMessage().toUtf8();
                onReply(userData, KIVO_CHANNEL_ERROR, text.constData());
                break;
            }
            case MethodResult::Kind::notImplemented:
                onReply(userData, KIVO_CHANNEL_NOT_IMPLEMENTED, nullptr);
                break;
        }
    }
};

// What outlives a destroyed channel: the coroutines see it through a weak pointer.
struct Registry {
    std::set<std::shared_ptr<PendingInvoke>> invokes;
    std::set<kivo_channel_call*> calls;
};

bool validUtf8(const char* text) { return !text || QByteArrayView(text).isValidUtf8(); }

}  // namespace

struct kivo_channel_call {
    Completion<MethodResult> done;
    std::weak_ptr<Registry> registry;
};

struct kivo_channel {
    explicit kivo_channel(QString name) : channel(std::move(name)), nameUtf8(channel.name().toUtf8()) {}
    kivo::platform::InProcessChannel channel;
    QByteArray nameUtf8;
    std::shared_ptr<Registry> registry = std::make_shared<Registry>();
};

namespace {

QCoro::Task<> answerInvoke(std::weak_ptr<Registry> registry, std::shared_ptr<PendingInvoke> pending,
                           QCoro::Task<MethodReply> reply) {
    const MethodReply r = co_await std::move(reply);
    auto live = registry.lock();
    if (!live) co_return;  // destroy() has answered already
    live->invokes.erase(pending);
    pending->answer(r);
}

QCoro::Task<> answerLater(std::shared_ptr<PendingInvoke> pending, MethodReply reply) {
    co_await kivo::platform::nextEventLoopTurn();
    pending->answer(reply);
}

QCoro::Task<MethodResult> callHost(std::weak_ptr<Registry> registry, kivo_channel_call_fn onCall,
                                   void* userData, MethodCall call) {
    auto live = registry.lock();
    if (!live) co_return MethodResult::error(QStringLiteral("the host closed the channel"));
    auto* handle = new kivo_channel_call{{}, registry};
    live->calls.insert(handle);
    live.reset();
    auto answer = handle->done.wait();  // before onCall, which may reply and free the handle
    const QByteArray method = call.method.toUtf8();
    const QByteArray arguments = call.arguments.text() ? call.arguments.text()->toUtf8() : QByteArray();
    onCall(userData, handle, method.constData(), call.arguments.text() ? arguments.constData() : nullptr);
    MethodResult result = co_await std::move(answer);
    co_return result;
}

}  // namespace

namespace kivo::platform {
MethodChannel& moduleEndpoint(kivo_channel* channel) { return channel->channel.module(); }
}  // namespace kivo::platform

extern "C" {

kivo_channel* kivo_channel_create(const char* name) {
    if (!validUtf8(name)) return nullptr;
    return new kivo_channel(name ? QString::fromUtf8(name) : kivo::platform::MethodChannel::defaultName());
}

void kivo_channel_destroy(kivo_channel* channel) {
    if (!channel) return;
    auto registry = std::move(channel->registry);
    delete channel;
    for (auto* call : registry->calls) {
        call->registry.reset();
        call->done.complete(MethodResult::error(QStringLiteral("the host closed the channel")));
    }
    for (const auto& pending : registry->invokes)
        pending->answer(MethodReply::error(QStringLiteral("the channel was destroyed")));
}

const char* kivo_channel_name(const kivo_channel* channel) {
    return channel ? channel->nameUtf8.constData() : nullptr;
}

void kivo_channel_invoke(kivo_channel* channel, const char* method, const char* arguments,
                         kivo_channel_reply_fn on_reply, void* user_data) {
    auto pending = std::make_shared<PendingInvoke>(PendingInvoke{on_reply, user_data, false});
    if (!channel || !method) {
        answerLater(pending, MethodReply::error(QStringLiteral("no channel or no method name")));
        return;
    }
    if (!validUtf8(method) || !validUtf8(arguments)) {
        answerLater(pending,
                    MethodReply::error(QStringLiteral("the method name or the arguments are not valid UTF-8")));
        return;
    }
    kivo::platform::MethodArgument argument;
    if (arguments) argument = kivo::platform::MethodArgument(QString::fromUtf8(arguments));
    channel->registry->invokes.insert(pending);
    answerInvoke(channel->registry, pending,
                 channel->channel.host().invokeMethod(QString::fromUtf8(method), std::move(argument)));
}

void kivo_channel_set_call_handler(kivo_channel* channel, kivo_channel_call_fn on_call,
                                   void* user_data) {
    if (!channel) return;
    if (!on_call) {
        channel->channel.host().setMethodCallHandler({});
        return;
    }
    std::weak_ptr<Registry> registry = channel->registry;
    channel->channel.host().setMethodCallHandler([registry, on_call, user_data](MethodCall call) {
        return callHost(registry, on_call, user_data, std::move(call));
    });
}

int kivo_channel_reply(kivo_channel_call* call, kivo_channel_status status, const char* text) {
    if (!call) return -1;
    // The call's completion belongs to the module's thread: an answer from elsewhere is
    // copied and handed over there.
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        const bool valid = validUtf8(text);
        std::optional<std::string> copy;
        if (text && valid) copy = std::string(text);
        QMetaObject::invokeMethod(
            app,
            [call, status, copy = std::move(copy), valid] {
                if (valid)
                    kivo_channel_reply(call, status, copy ? copy->c_str() : nullptr);
                else
                    kivo_channel_reply(call, status, "\xff");  // answers with the UTF-8 error
            },
            Qt::QueuedConnection);
        return valid ? 0 : -1;
    }
    std::unique_ptr<kivo_channel_call> owned(call);
    auto registry = call->registry.lock();
    if (registry) registry->calls.erase(call);
    if (!validUtf8(text)) {
        call->done.complete(MethodResult::error(QStringLiteral("the host's answer is not valid UTF-8")));
        return -1;
    }
    switch (status) {
        case KIVO_CHANNEL_SUCCESS:
            call->done.complete(text ? MethodResult::success(QString::fromUtf8(text)) : MethodResult::success());
            break;
        case KIVO_CHANNEL_ERROR:
            call->done.complete(MethodResult::error(text ? QString::fromUtf8(text) : QString()));
            break;
        case KIVO_CHANNEL_NOT_IMPLEMENTED:
            call->done.complete(MethodResult::notImplemented());
            break;
        default:
            call->done.complete(MethodResult::error(QStringLiteral("the host answered with an unknown status")));
            return -1;
    }
    return registry ? 0 : -1;
}

}  // extern "C"

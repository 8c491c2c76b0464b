#pragma once
// The module's side of the host channel: "getResult" brings the host's configuration,
// "receiveResult" carries the usage report to the host when the module closes.

#include "platform/channel/method_channel.h"

#include "state/container.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace kivo::components {

// The platform channel the module speaks on. The host code overrides this holder with the
// channel of its transport (in-process, C interface or stdio).
inline const state::Provider<platform::MethodChannel*> methodChannelProvider{
    "methodChannelProvider", [](state::Ref&) -> platform::MethodChannel* { return nullptr; },
    {.keepAlive = true}};

class MethodChannelService {
public:
    explicit MethodChannelService(state::Ref ref);

    // Registers the handler of calls from the host, replacing an earlier registration.
    void initChannel();
    // Invokes "receiveResult" with data; failures and error replies are swallowed.
    QCoro::Task<> sendData(QString data);

private:
    state::Ref ref_;
    // The handler outlives this service (the holder is auto-dispose), so it keeps the
    // container, not the service's handle.
    QPointer<state::Container> container_;
};

// Handles one call from the host; exposed for tests and for transports without a handler.
QCoro::Task<platform::MethodResult> receiveFromHost(QPointer<state::Container> container,
                                                    platform::MethodCall call);

std::shared_ptr<MethodChannelService> invokeMethodChannel(state::Ref& ref);

inline const state::Provider<std::shared_ptr<MethodChannelService>> invokeMethodChannelProvider{
    "invokeMethodChannelProvider", invokeMethodChannel};

}  // namespace kivo::components

#include "platform/channel/in_process_channel.h"

namespace kivo::platform {

namespace {

QCoro::Task<MethodReply> deliverToPeer(std::weak_ptr<detail::ChannelState> peer, QString name,
                                       MethodCall call) {
    co_await nextEventLoopTurn();
    MethodChannel::Handler handler;
    {
        auto state = peer.lock();
        if (!state)
            co_return MethodReply::error(
                QStringLiteral("the other end of channel %1 is closed").arg(name));
        handler = state->handler;
    }
    MethodReply reply = co_await detail::runHandler(std::move(handler), std::move(call));
    co_return reply;
}

class PeerTransport final : public ChannelTransport {
public:
    PeerTransport(std::weak_ptr<detail::ChannelState> peer, QString name)
        : peer_(std::move(peer)), name_(std::move(name)) {}
    QCoro::Task<MethodReply> send(MethodCall call) override {
        return deliverToPeer(peer_, name_, std::move(call));
    }

private:
    std::weak_ptr<detail::ChannelState> peer_;
    QString name_;
};

}  // namespace

InProcessChannel::InProcessChannel(QString name)
    : host_(std::make_unique<MethodChannel>(name)), module_(std::make_unique<MethodChannel>(name)) {
    host_->setTransport(std::make_shared<PeerTransport>(module_->state(), name));
    module_->setTransport(std::make_shared<PeerTransport>(host_->state(), name));
}

InProcessChannel::~InProcessChannel() = default;

}  // namespace kivo::platform

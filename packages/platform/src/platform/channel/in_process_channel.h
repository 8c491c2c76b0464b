#pragma once
// The in-process transport, for a C++ host that links the module: two endpoints of one
// channel name. A call made on one endpoint runs the other endpoint's handler; it is
// delivered on a later turn of the event loop, so a reply never arrives inside invokeMethod.
// Each endpoint may die first: calls to a dead endpoint end with an error reply.

#include "platform/channel/method_channel.h"

#include <memory>

namespace kivo::platform {

class InProcessChannel {
public:
    explicit InProcessChannel(QString name = MethodChannel::defaultName());
    ~InProcessChannel();
    InProcessChannel(const InProcessChannel&) = delete;
    InProcessChannel& operator=(const InProcessChannel&) = delete;

    const QString& name() const { return host_->name(); }
    MethodChannel& host() { return *host_; }
    MethodChannel& module() { return *module_; }

private:
    std::unique_ptr<MethodChannel> host_;
    std::unique_ptr<MethodChannel> module_;
};

}  // namespace kivo::platform

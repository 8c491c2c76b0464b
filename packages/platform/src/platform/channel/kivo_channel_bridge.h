#pragma once
// C++ side of kivo_channel.h: how the module (or a wrapper of the C interface) reaches the
// module end of a channel created through the C functions.

#include "platform/channel/kivo_channel.h"
#include "platform/channel/method_channel.h"

namespace kivo::platform {

// The module end of `channel`; valid until kivo_channel_destroy.
MethodChannel& moduleEndpoint(kivo_channel* channel);

}  // namespace kivo::platform

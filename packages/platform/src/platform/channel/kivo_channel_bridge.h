#pragma once
// The channel object behind the C interface: both ends of one named in-process channel, the
// C host speaking through the host end, the module given the other end. Not installed: a
// host reaches the channel through kivo_module_* (kivo/kivo_module.h), and these functions
// are not exported from libkivo_module.so. Every function here runs on the module's thread.

#include "platform/channel/kivo_channel.h"
#include "platform/channel/method_channel.h"

extern "C" {

typedef struct kivo_channel kivo_channel;

// Creates a channel; `name` NULL means the build-time name. Returns NULL on invalid UTF-8.
kivo_channel* kivo_channel_create(const char* name);

// Destroys the channel. Calls still waiting for the module are answered at once with
// KIVO_CHANNEL_ERROR; calls from the module not yet answered must still be passed to
// kivo_channel_reply, which then only frees them. NULL is ignored.
void kivo_channel_destroy(kivo_channel* channel);

// The channel's full name; valid as long as the channel.
const char* kivo_channel_name(const kivo_channel* channel);

// Invokes `method` on the module with the text `arguments` (NULL: no argument). `on_reply`
// (may be NULL) is called exactly once with the module's answer. Invalid UTF-8 in `method`
// or `arguments` is answered with KIVO_CHANNEL_ERROR and reaches no handler.
void kivo_channel_invoke(kivo_channel* channel, const char* method, const char* arguments,
                         kivo_channel_reply_fn on_reply, void* user_data);

// Registers the handler of calls from the module, replacing the previous one. NULL removes
// it: the module's calls are then answered with KIVO_CHANNEL_NOT_IMPLEMENTED.
void kivo_channel_set_call_handler(kivo_channel* channel, kivo_channel_call_fn on_call,
                                   void* user_data);

}  // extern "C"

namespace kivo::platform {

// The module end of `channel`; valid until kivo_channel_destroy.
MethodChannel& moduleEndpoint(kivo_channel* channel);

}  // namespace kivo::platform

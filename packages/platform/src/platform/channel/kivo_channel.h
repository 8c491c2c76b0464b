#ifndef KIVO_CHANNEL_H
#define KIVO_CHANNEL_H
/*
 * C interface of the in-process method channel, for hosts that link the module.
 *
 * A kivo_channel holds both ends of one named channel; the C host speaks through the host
 * end, the module is given the other end (kivo_channel_bridge.h, C++). Texts are UTF-8 and
 * NUL-terminated; arguments are usually JSON, but the channel treats them as text.
 *
 * Every function must be called on the thread that runs the module's Qt event loop, and
 * every callback is called there, always after the function that started it has returned.
 */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kivo_channel kivo_channel;
/* A call from the module that waits for the host's answer (kivo_channel_reply). */
typedef struct kivo_channel_call kivo_channel_call;

typedef enum kivo_channel_status {
    KIVO_CHANNEL_SUCCESS = 0,         /* text: the result, or NULL for no result value */
    KIVO_CHANNEL_ERROR = 1,           /* text: the error message */
    KIVO_CHANNEL_NOT_IMPLEMENTED = 2  /* text: NULL; the other side has no handler */
} kivo_channel_status;

/* Creates a channel; `name` NULL means the build-time name. Returns NULL on invalid UTF-8. */
kivo_channel* kivo_channel_create(const char* name);

/* Destroys the channel. Calls still waiting for the module are answered at once with
 * KIVO_CHANNEL_ERROR; calls from the module not yet answered must still be passed to
 * kivo_channel_reply, which then only frees them. NULL is ignored. */
void kivo_channel_destroy(kivo_channel* channel);

/* The channel's full name; valid as long as the channel. */
const char* kivo_channel_name(const kivo_channel* channel);

/* The answer to a call. `text` is valid only during the callback. */
typedef void (*kivo_channel_reply_fn)(void* user_data, kivo_channel_status status,
                                      const char* text);

/* Invokes `method` on the module with the text `arguments` (NULL: no argument). `on_reply`
 * (may be NULL) is called exactly once with the module's answer. Invalid UTF-8 in `method`
 * or `arguments` is answered with KIVO_CHANNEL_ERROR and reaches no handler. */
void kivo_channel_invoke(kivo_channel* channel, const char* method, const char* arguments,
                         kivo_channel_reply_fn on_reply, void* user_data);

/* A call from the module. `method` and `arguments` (NULL: no argument or not text) are
 * valid only during the callback; `call` stays valid until kivo_channel_reply. */
typedef void (*kivo_channel_call_fn)(void* user_data, kivo_channel_call* call,
                                     const char* method, const char* arguments);

/* Registers the handler of calls from the module, replacing the previous one. NULL removes
 * it: the module's calls are then answered with KIVO_CHANNEL_NOT_IMPLEMENTED. */
void kivo_channel_set_call_handler(kivo_channel* channel, kivo_channel_call_fn on_call,
                                   void* user_data);

/* Answers a call from the module, exactly once, and frees `call`. Returns 0 on success,
 * -1 when the answer could not be delivered (the channel is gone, or `text` is not valid
 * UTF-8: the module then receives an error). */
int kivo_channel_reply(kivo_channel_call* call, kivo_channel_status status, const char* text);

#ifdef __cplusplus
}
#endif

#endif /* KIVO_CHANNEL_H */

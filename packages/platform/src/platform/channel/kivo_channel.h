#ifndef KIVO_CHANNEL_H
#define KIVO_CHANNEL_H
/*
 * The method channel's calls and answers as a C host sees them (kivo/kivo_module.h carries
 * the channel itself). Texts are UTF-8 and NUL-terminated; arguments are usually JSON, but
 * the channel treats them as text.
 *
 * Callbacks are called on the module's thread (the one that runs Qt's event loop), always
 * after the function that started them has returned.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* A call from the module that waits for the host's answer (kivo_channel_reply). */
typedef struct kivo_channel_call kivo_channel_call;

typedef enum kivo_channel_status {
    KIVO_CHANNEL_SUCCESS = 0,         /* text: the result, or NULL for no result value */
    KIVO_CHANNEL_ERROR = 1,           /* text: the error message */
    KIVO_CHANNEL_NOT_IMPLEMENTED = 2  /* text: NULL; the other side has no handler */
} kivo_channel_status;

/* The answer to a call. `text` is valid only during the callback. */
typedef void (*kivo_channel_reply_fn)(void* user_data, kivo_channel_status status,
                                      const char* text);

/* A call from the module. `method` and `arguments` (NULL: no argument or not text) are
 * valid only during the callback; `call` stays valid until kivo_channel_reply. */
typedef void (*kivo_channel_call_fn)(void* user_data, kivo_channel_call* call,
                                     const char* method, const char* arguments);

/* Answers a call from the module, exactly once, and frees `call`. Returns 0 on success,
 * -1 when the answer could not be delivered (the channel is gone, or `text` is not valid
 * UTF-8: the module then receives an error). Any thread: from another thread than the
 * module's the answer is copied and queued to the module's thread, and 0 means queued. */
int kivo_channel_reply(kivo_channel_call* call, kivo_channel_status status, const char* text);

#ifdef __cplusplus
}
#endif

#endif /* KIVO_CHANNEL_H */

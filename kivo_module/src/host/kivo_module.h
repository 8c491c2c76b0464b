#ifndef KIVO_MODULE_H
#define KIVO_MODULE_H
/*
 * C interface of the Kivo module, for native hosts (Swift, Kotlin through JNI, C, ...).
 *
 *   kivo_module_init_application(&argc, argv);           // unless the host runs Qt already
 *   kivo_module* m = kivo_module_create(NULL);             // shows the module's window
 *   kivo_module_set_call_handler(m, on_call, host);        // receives "receiveResult"
 *   kivo_module_set_close_handler(m, on_close, host);      // e.g. kivo_module_quit(0)
 *   kivo_module_invoke(m, "getResult", config_json, on_reply, host);
 *   kivo_module_run();                                     // until kivo_module_quit
 *   kivo_module_destroy(m);
 *
 * Every function must be called on the thread that runs Qt's event loop; callbacks arrive on
 * that thread, always after the call that started them has returned. Texts are UTF-8.
 * The channel protocol (methods, configuration keys, usage report) is in PROTOCOL.md.
 */
#include "kivo/kivo_channel.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kivo_module kivo_module;

/* The library's version ("1.0.0") and the version of the channel protocol it speaks
 * ("1.0"); static texts. */
const char* kivo_module_version(void);
const char* kivo_module_protocol_version(void);

/* Creates the application object when the host has none (selects the media backend first).
 * That application does not quit when the module's window closes: the host decides, in its
 * close handler. `argc` and `argv` must outlive it. Returns 0 when an application object
 * exists afterwards. */
int kivo_module_init_application(int* argc, char** argv);

/* Creates the module on the build-time channel name and shows its window. cache_dir: the
 * media file cache folder, NULL for the platform cache location. NULL on failure. */
kivo_module* kivo_module_create(const char* cache_dir);

/* Destroys the module; waiting calls are answered with KIVO_CHANNEL_ERROR. NULL is ignored. */
void kivo_module_destroy(kivo_module* module);

/* The channel's full name, valid as long as the module. */
const char* kivo_module_channel_name(const kivo_module* module);

/* Calls a method of the module ("getResult" with the configuration JSON). */
void kivo_module_invoke(kivo_module* module, const char* method, const char* arguments,
                        kivo_channel_reply_fn on_reply, void* user_data);

/* Registers the handler of the module's calls ("receiveResult" with the usage JSON); answer
 * each call with kivo_channel_reply. */
void kivo_module_set_call_handler(kivo_module* module, kivo_channel_call_fn on_call,
                                  void* user_data);

/* Called when the module asks to close its screen, after its usage report ("receiveResult")
 * has reached the call handler. */
typedef void (*kivo_module_close_fn)(void* user_data);
void kivo_module_set_close_handler(kivo_module* module, kivo_module_close_fn on_close,
                                   void* user_data);

/* Closes the module as its own close button does: the usage report goes to the call handler,
 * then the close handler is called. NULL is ignored. */
void kivo_module_close(kivo_module* module);

/* Runs the event loop until kivo_module_quit; returns its exit code. */
int kivo_module_run(void);
void kivo_module_quit(int code);

#ifdef __cplusplus
}
#endif

#endif /* KIVO_MODULE_H */

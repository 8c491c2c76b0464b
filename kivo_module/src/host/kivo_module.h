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
 * Threads. The module's thread is the thread that created the application object (the one
 * kivo_module_init_application ran on, or the host's own QGuiApplication) and runs its event
 * loop. Each function below says from which threads it may be called:
 *   - "any thread": from the module's thread it acts at once; from another thread it is
 *     queued to the module's thread and acts there in the order of the calls. It never
 *     waits for the module's thread, so it cannot deadlock a module thread that is busy or
 *     that waits for the caller.
 *   - "module's thread only": from another thread it does nothing, writes one warning line
 *     to the log (category "kivo.host") and returns its error value.
 * Every callback (replies, calls, close, device hooks, posted functions) is called on the
 * module's thread, always after the call that started it has returned; only the log handler
 * may be called on any thread (see kivo_module_set_log_handler).
 *
 * Texts are UTF-8. The channel protocol (methods, configuration keys, usage report) and the
 * library's ABI rules are in PROTOCOL.md.
 */
#include "kivo/kivo_channel.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kivo_module kivo_module;

/* The library's version ("1.0.0") and the version of the channel protocol it speaks
 * ("1.0"); static texts. Any thread. */
const char* kivo_module_version(void);
const char* kivo_module_protocol_version(void);

/* Return values of the functions that can fail. */
#define KIVO_MODULE_OK 0
#define KIVO_MODULE_ERROR (-1)
#define KIVO_MODULE_NO_DISPLAY (-2)
#define KIVO_MODULE_WRONG_THREAD (-3)

/* Creates the application object when the host has none (selects the media backend first);
 * the calling thread becomes the module's thread. That application does not quit when the
 * module's window closes: the host decides, in its close handler. `argc` and `argv` must
 * outlive it; NULL for both is allowed.
 *
 * Before the application object is made, the window system is probed: when no platform can
 * start (no display: DISPLAY unset or its server unreachable, no Wayland socket), it returns
 * KIVO_MODULE_NO_DISPLAY and writes one line to the log, where Qt would end the process.
 * Headless (a host's CI, a server): set QT_QPA_PLATFORM=offscreen in the environment before
 * this call; the module then runs in full without a display, drawing into memory (with the
 * software renderer unless QT_QUICK_BACKEND names another).
 *
 * Returns KIVO_MODULE_OK when an application object exists afterwards (also when it existed
 * before). */
int kivo_module_init_application(int* argc, char** argv);

/* Creates the module on the build-time channel name and shows its window (390 by 844
 * logical pixels unless kivo_module_set_window_size says otherwise). cache_dir: the media
 * file cache folder, NULL for the platform cache location. NULL on failure: no application
 * object, or not called on the module's thread. Module's thread only.
 *
 * A host's own QGuiApplication keeps its event loop: neither the module's window closing nor
 * destroying the module quits it, whatever its quitOnLastWindowClosed says. */
kivo_module* kivo_module_create(const char* cache_dir);

/* Destroys the module. NULL is ignored. The handle must not be used after this call.
 *
 * On the module's thread the module is gone when this returns. Calls of the host still
 * waiting for an answer are answered from inside this function (their on_reply runs with
 * KIVO_CHANNEL_ERROR, "the channel was destroyed", before destroy returns): an on_reply may
 * call other functions, but a kivo_module_destroy of this same module from there is ignored.
 * No other callback of this module comes afterwards; a keep-screen-on still on is switched
 * off first.
 *
 * From another thread the destruction is queued to the module's thread and this returns at
 * once, without waiting (a module thread waiting for the caller would never get to it):
 * what was queued before runs first, and a function given to kivo_module_post after this
 * call runs once the module is gone, the sign that the callbacks' user data may be freed. */
void kivo_module_destroy(kivo_module* module);

/* The channel's full name, valid as long as the module. Any thread. */
const char* kivo_module_channel_name(const kivo_module* module);

/* Calls a method of the module ("getResult" with the configuration JSON). on_reply (may be
 * NULL) is called exactly once, on the module's thread. Any thread: calls are delivered in
 * the order they were made, and before a kivo_module_close made after them. */
void kivo_module_invoke(kivo_module* module, const char* method, const char* arguments,
                        kivo_channel_reply_fn on_reply, void* user_data);

/* Registers the handler of the module's calls ("receiveResult" with the usage JSON); answer
 * each call with kivo_channel_reply (from any thread). Any thread. */
void kivo_module_set_call_handler(kivo_module* module, kivo_channel_call_fn on_call,
                                  void* user_data);

/* Called when the module asks to close its screen, after its usage report ("receiveResult")
 * has reached the call handler. Any thread. */
typedef void (*kivo_module_close_fn)(void* user_data);
void kivo_module_set_close_handler(kivo_module* module, kivo_module_close_fn on_close,
                                   void* user_data);

/* Closes the module as its own close button does: the usage report goes to the call handler,
 * then the close handler is called. The report counts what happened after every
 * kivo_module_invoke made before this call (it acts on a later turn of the event loop).
 * NULL is ignored. Any thread. */
void kivo_module_close(kivo_module* module);

/* Runs the event loop until kivo_module_quit; returns its exit code, or KIVO_MODULE_ERROR
 * without an application object. Module's thread only (KIVO_MODULE_WRONG_THREAD). */
int kivo_module_run(void);
/* Ends kivo_module_run with `code`. Any thread. */
void kivo_module_quit(int code);

/* Runs fn(user_data) on the module's thread, on a later turn of its event loop, in the order
 * of the posts (also when called on the module's thread). Any thread. Returns KIVO_MODULE_OK,
 * or KIVO_MODULE_ERROR (fn is not called) when fn is NULL or there is no application
 * object. */
typedef void (*kivo_module_task_fn)(void* user_data);
int kivo_module_post(kivo_module_task_fn fn, void* user_data);

/* ---- Log -------------------------------------------------------------------------------- */

typedef enum kivo_log_level {
    KIVO_LOG_DEBUG = 0,
    KIVO_LOG_INFO = 1,
    KIVO_LOG_WARNING = 2,
    KIVO_LOG_ERROR = 3 /* also Qt's fatal messages, after which Qt ends the process */
} kivo_log_level;

/* One log line: its level, its category ("kivo.host", "qt.multimedia.ffmpeg", "default",
 * ...) and the message without a line end. Both texts are valid during the call only. */
typedef void (*kivo_log_fn)(void* user_data, kivo_log_level level, const char* category,
                            const char* message);

/* Where the log goes: the module's own lines, Qt's and the media backend's (Qt has one
 * message handler per process, so with a host's own Qt this is every Qt message of the
 * process). Lines below `threshold` are dropped. on_log NULL: standard error (or the Qt
 * message handler the host had installed before). Until the first call the threshold is
 * KIVO_LOG_WARNING: without a handler the module is quiet below warnings.
 *
 * on_log may be called on any thread, never by two threads at once; it must not block for
 * long. A message logged from inside on_log goes to standard error instead. Any thread; the
 * handler is in place when this returns. */
void kivo_module_set_log_handler(kivo_log_fn on_log, void* user_data, kivo_log_level threshold);

/* ---- Device hooks ----------------------------------------------------------------------- */

/* The shared audio session as the exercise players want it, each member naming the
 * platform setting it maps to: category "playback", mode "spokenAudio", content_type
 * "speech", usage "media", focus_gain "gain" (the plain, not transient, focus request),
 * pause_when_ducked 1. Later versions may add values, never members in between. */
typedef struct kivo_audio_session {
    const char* category;
    const char* mode;
    const char* content_type;
    const char* usage;
    const char* focus_gain;
    int pause_when_ducked;
} kivo_audio_session;

/* Keep the display from dimming and locking while `on` is 1. Calls come in pairs: 1 when a
 * timed exercise starts its countdown, 0 when the last one stops, leaves, or the module
 * closes or is destroyed. */
typedef void (*kivo_module_keep_screen_on_fn)(void* user_data, int on);
/* Set the device's audio session up; return 0 when done, non-zero when the platform
 * refused. `session` is valid during the call only. */
typedef int (*kivo_module_audio_session_fn)(void* user_data, const kivo_audio_session* session);

/* The host's keep-screen-on and audio session, where the window system has none. NULL hooks
 * do nothing (the audio session then counts as set up). Replacing the keep-screen-on hook
 * while the screen is kept on calls the old one with 0 and the new one with 1: each hook
 * gets its pairs. Any thread. */
void kivo_module_set_device_hooks(kivo_module* module, kivo_module_keep_screen_on_fn keep_screen_on,
                                  kivo_module_audio_session_fn configure_audio_session,
                                  void* user_data);

/* ---- Window ----------------------------------------------------------------------------- */

/* Resizes the module's window (logical pixels, both > 0). Any thread; from another thread
 * the size applies on the module's thread and KIVO_MODULE_OK means queued. */
int kivo_module_set_window_size(kivo_module* module, int width, int height);

/* Makes the module's window a child of the host's native window `parent` (an X11 window id,
 * an HWND, an NSView*, cast to a pointer), placed at its top left corner; NULL makes it a
 * top-level window again. KIVO_MODULE_ERROR where the platform cannot embed (offscreen,
 * Wayland). Module's thread only. */
int kivo_module_set_parent_window(kivo_module* module, void* parent);

/* The module's window: kivo_module_window gives the QQuickWindow* (for hosts that use Qt
 * themselves), kivo_module_native_window the platform's handle (X11 window id, HWND, ...,
 * cast to a pointer). NULL for a NULL module. Module's thread only (NULL otherwise). */
void* kivo_module_window(kivo_module* module);
void* kivo_module_native_window(kivo_module* module);

#ifdef __cplusplus
}
#endif

#endif /* KIVO_MODULE_H */

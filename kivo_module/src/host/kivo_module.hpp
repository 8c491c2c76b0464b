#ifndef KIVO_MODULE_HPP
#define KIVO_MODULE_HPP
// C++ interface of the Kivo module: a header-only layer over the C interface
// (kivo/kivo_module.h), so a C++ host depends on nothing but libkivo_module.so and the
// standard library, whatever its compiler settings.
//
//   kivo::Module::initApplication(argc, argv);        // unless the host runs Qt already
//   kivo::Module module;                               // shows the module's window
//   module.onUsageReport([](const std::string& json) { ... });
//   module.onClose([] { kivo::Module::quit(); });
//   module.configure(configurationJson, [](const kivo::Reply& r) { ... });
//   return kivo::Module::run();
//
// The thread rules of the C interface hold: every callback comes on the module's thread (the
// one running Qt's event loop), on a later turn of it. A Module is used on that thread, except
// invoke(), configure() and close(), which any thread may call (they are queued, in order),
// and the static post() and quit(). Callbacks must not throw: an exception leaving one ends
// the program.

#include "kivo/kivo_module.h"
#include "kivo/kivo_version.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace kivo {

// The versions these headers were written for; the loaded library's are
// Module::libraryVersion() and Module::libraryProtocolVersion().
inline constexpr std::string_view kModuleVersion = KIVO_MODULE_VERSION;
inline constexpr std::string_view kProtocolVersion = KIVO_PROTOCOL_VERSION;

enum class Status {
    success = KIVO_CHANNEL_SUCCESS,
    error = KIVO_CHANNEL_ERROR,
    notImplemented = KIVO_CHANNEL_NOT_IMPLEMENTED,
};

// The answer to a call: success with an optional result text, or an error with its message.
struct Reply {
    Status status = Status::success;
    std::optional<std::string> text;
};

enum class LogLevel {
    debug = KIVO_LOG_DEBUG,
    info = KIVO_LOG_INFO,
    warning = KIVO_LOG_WARNING,
    error = KIVO_LOG_ERROR,
};

// The shared audio session the exercise players ask for (kivo_audio_session).
struct AudioSession {
    std::string category;     // "playback"
    std::string mode;         // "spokenAudio"
    std::string contentType;  // "speech"
    std::string usage;        // "media"
    std::string focusGain;    // "gain"
    bool pauseWhenDucked = true;
};

// A call of the module to the host. Answer it exactly once with answer(), now or later (it
// may be moved and kept); a call destroyed unanswered is answered with an error.
class Call {
public:
    Call(kivo_channel_call* call, const char* method, const char* arguments)
        : call_(call), method_(method ? method : "") {
        if (arguments) arguments_ = arguments;
    }
    Call(Call&& other) noexcept
        : call_(std::exchange(other.call_, nullptr)),
          method_(std::move(other.method_)),
          arguments_(std::move(other.arguments_)) {}
    Call& operator=(Call&& other) noexcept {
        if (this != &other) {
            unanswered();
            call_ = std::exchange(other.call_, nullptr);
            method_ = std::move(other.method_);
            arguments_ = std::move(other.arguments_);
        }
        return *this;
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() { unanswered(); }

    const std::string& method() const { return method_; }
    // The argument text ("receiveResult": the usage report JSON); empty when there is none.
    const std::optional<std::string>& arguments() const { return arguments_; }

    // Returns false when the call was answered already or the answer could not be delivered.
    bool answer(Status status = Status::success, const char* text = nullptr) {
        if (!call_) return false;
        return kivo_channel_reply(std::exchange(call_, nullptr),
                                  static_cast<kivo_channel_status>(status), text) == 0;
    }

private:
    void unanswered() { answer(Status::error, "the host did not answer the call"); }

    kivo_channel_call* call_;
    std::string method_;
    std::optional<std::string> arguments_;
};

class Module {
public:
    using ReplyHandler = std::function<void(const Reply&)>;
    using CallHandler = std::function<void(Call)>;

    // Creates the application object when the host has none. `argc` and `argv` must outlive
    // it. False when none exists afterwards, among others when no window system can start
    // (the log says why; without a display set QT_QPA_PLATFORM=offscreen).
    static bool initApplication(int& argc, char** argv) {
        return kivo_module_init_application(&argc, argv) == KIVO_MODULE_OK;
    }
    static int run() { return kivo_module_run(); }
    static void quit(int code = 0) { kivo_module_quit(code); }
    static std::string_view libraryVersion() { return kivo_module_version(); }
    static std::string_view libraryProtocolVersion() { return kivo_module_protocol_version(); }

    // Runs `task` on the module's thread on a later turn of its event loop. Any thread.
    static bool post(std::function<void()> task) {
        auto* owned = new std::function<void()>(std::move(task));
        if (kivo_module_post(&Module::runTask, owned) == KIVO_MODULE_OK) return true;
        delete owned;
        return false;
    }

    // The module's, Qt's and the media backend's log lines at `threshold` and above; an
    // empty handler: standard error. The handler may be called on any thread, one line at a
    // time; setLogHandler itself is called by one thread at a time.
    using LogHandler = std::function<void(LogLevel, std::string_view category, std::string_view message)>;
    static void setLogHandler(LogHandler handler, LogLevel threshold = LogLevel::warning) {
        // The C side calls the previous handler no more once this returns. The one in place
        // is never freed: Qt may still log while the process ends, after static destructors.
        static LogHandler* current = nullptr;
        LogHandler* next = handler ? new LogHandler(std::move(handler)) : nullptr;
        kivo_module_set_log_handler(next ? &Module::logged : nullptr, next,
                                    static_cast<kivo_log_level>(threshold));
        delete current;
        current = next;
    }

    // Creates the module and shows its window. `cacheDirectory`: the media file cache, empty
    // for the platform cache location. Throws std::runtime_error when there is no GUI
    // application object.
    explicit Module(const std::string& cacheDirectory = {})
        : module_(kivo_module_create(cacheDirectory.empty() ? nullptr : cacheDirectory.c_str())),
          handlers_(std::make_unique<Handlers>()) {
        if (!module_) throw std::runtime_error("the Kivo module could not be created");
    }
    ~Module() { kivo_module_destroy(module_); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    std::string channelName() const { return kivo_module_channel_name(module_); }

    // Calls a method of the module; `onReply` gets its answer exactly once (an error when the
    // module is destroyed first).
    void invoke(const std::string& method, const std::optional<std::string>& arguments,
                ReplyHandler onReply = {}) {
        auto* handler = new ReplyHandler(std::move(onReply));
        kivo_module_invoke(module_, method.c_str(), arguments ? arguments->c_str() : nullptr,
                           &Module::replied, handler);
    }

    // Hands the module its configuration (the JSON text of the configuration message).
    void configure(const std::string& configurationJson, ReplyHandler onReply = {}) {
        invoke("getResult", configurationJson, std::move(onReply));
    }

    // Every call of the module to the host.
    void onCall(CallHandler handler) {
        handlers_->call = std::move(handler);
        kivo_module_set_call_handler(module_, handlers_->call ? &Module::called : nullptr,
                                     handlers_.get());
    }

    // The usage report (its JSON text) when the module closes; replaces onCall. Other calls
    // are answered "not implemented".
    void onUsageReport(std::function<void(const std::string&)> handler) {
        onCall([handler = std::move(handler)](Call call) {
            if (call.method() != "receiveResult") {
                call.answer(Status::notImplemented);
                return;
            }
            if (handler) handler(call.arguments().value_or(std::string()));
            call.answer();
        });
    }

    // The module asks to close its screen, after the usage report has been delivered.
    void onClose(std::function<void()> handler) {
        handlers_->close = std::move(handler);
        kivo_module_set_close_handler(module_, handlers_->close ? &Module::closed : nullptr,
                                      handlers_.get());
    }

    // Closes the module as its close button does: usage report, then onClose.
    void close() { kivo_module_close(module_); }

    // Keep-screen-on, in pairs: true when a timed exercise starts, false when the last stops
    // or the module closes.
    void onKeepScreenOn(std::function<void(bool on)> handler) {
        handlers_->keepScreenOn = std::move(handler);
        setDeviceHooks();
    }
    // Set the shared audio session up; return false when the platform refused.
    void onConfigureAudioSession(std::function<bool(const AudioSession&)> handler) {
        handlers_->audioSession = std::move(handler);
        setDeviceHooks();
    }

    // The window: its size in logical pixels, a host's native window to sit in (null: a
    // top-level window again; false where the platform cannot), the QQuickWindow* and the
    // platform's handle.
    bool setWindowSize(int width, int height) {
        return kivo_module_set_window_size(module_, width, height) == KIVO_MODULE_OK;
    }
    bool setParentWindow(void* nativeParent) {
        return kivo_module_set_parent_window(module_, nativeParent) == KIVO_MODULE_OK;
    }
    void* window() const { return kivo_module_window(module_); }
    void* nativeWindow() const { return kivo_module_native_window(module_); }

    kivo_module* handle() const { return module_; }

private:
    struct Handlers {
        CallHandler call;
        std::function<void()> close;
        std::function<void(bool)> keepScreenOn;
        std::function<bool(const AudioSession&)> audioSession;
    };

    void setDeviceHooks() {
        kivo_module_set_device_hooks(module_, handlers_->keepScreenOn ? &Module::keptOn : nullptr,
                                     handlers_->audioSession ? &Module::audioSessionAsked : nullptr,
                                     handlers_.get());
    }

    static void runTask(void* user) noexcept {
        std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(user));
        if (*task) (*task)();
    }
    static void logged(void* user, kivo_log_level level, const char* category,
                       const char* message) noexcept {
        (*static_cast<LogHandler*>(user))(static_cast<LogLevel>(level), category ? category : "",
                                          message ? message : "");
    }
    static void keptOn(void* user, int on) noexcept {
        auto* handlers = static_cast<Handlers*>(user);
        if (handlers->keepScreenOn) handlers->keepScreenOn(on != 0);
    }
    static int audioSessionAsked(void* user, const kivo_audio_session* session) noexcept {
        auto* handlers = static_cast<Handlers*>(user);
        if (!handlers->audioSession || !session) return 0;
        auto text = [](const char* t) { return std::string(t ? t : ""); };
        const AudioSession s{text(session->category), text(session->mode), text(session->content_type),
                             text(session->usage), text(session->focus_gain),
                             session->pause_when_ducked != 0};
        return handlers->audioSession(s) ? 0 : 1;
    }

    static void replied(void* user, kivo_channel_status status, const char* text) noexcept {
        std::unique_ptr<ReplyHandler> handler(static_cast<ReplyHandler*>(user));
        if (!*handler) return;
        Reply reply{static_cast<Status>(status), {}};
        if (text) reply.text = text;
        (*handler)(reply);
    }
    static void called(void* user, kivo_channel_call* call, const char* method,
                       const char* arguments) noexcept {
        static_cast<Handlers*>(user)->call(Call(call, method, arguments));
    }
    static void closed(void* user) noexcept { static_cast<Handlers*>(user)->close(); }

    kivo_module* module_;
    std::unique_ptr<Handlers> handlers_;
};

}  // namespace kivo

#endif  // KIVO_MODULE_HPP

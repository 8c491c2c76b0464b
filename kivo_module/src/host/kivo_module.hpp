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
// The rules of the C interface hold: one thread (Qt's), callbacks always on a later turn of
// the event loop. Callbacks must not throw: an exception leaving one ends the program.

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

    // Creates the application object when the host has none. `argc` and `argv` must outlive it.
    static bool initApplication(int& argc, char** argv) {
        return kivo_module_init_application(&argc, argv) == 0;
    }
    static int run() { return kivo_module_run(); }
    static void quit(int code = 0) { kivo_module_quit(code); }
    static std::string_view libraryVersion() { return kivo_module_version(); }
    static std::string_view libraryProtocolVersion() { return kivo_module_protocol_version(); }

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

    kivo_module* handle() const { return module_; }

private:
    struct Handlers {
        CallHandler call;
        std::function<void()> close;
    };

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

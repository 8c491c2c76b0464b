#include "host/kivo_module.h"
#include "host/kivo_module_object.h"
#include "host/display_probe.h"
#include "host/host_log.h"

#include "kivo_module/kivo_module.h"

#include "kivo/kivo_version.h"
#include "kivo_components/theme/fonts.h"
#include "platform/channel/kivo_channel_bridge.h"
#include "platform/media/media_backend.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QQuickWindow>
#include <QThread>

#include <memory>
#include <optional>
#include <string>

namespace {

Q_LOGGING_CATEGORY(lcHost, "kivo.host")

// The application object kivo_module_init_application made (null when the host made its
// own): only a host's own application needs guarding against quit-on-last-window-closed.
QPointer<QGuiApplication> ownApplication;

bool onModuleThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void wrongThread(const char* function, const char* result) {
    qCWarning(lcHost, "%s was called on another thread than the module's (the one running the "
                      "event loop); it did nothing%s",
              function, result);
}

// Runs `fn` on the module's thread: at once when already there, else queued behind what was
// queued before. Dropped when `context` is gone first.
template <typename Fn>
void onModuleThreadDo(QObject* context, Fn&& fn) {
    if (onModuleThread())
        fn();
    else
        QMetaObject::invokeMethod(context, std::forward<Fn>(fn), Qt::QueuedConnection);
}

// Closing or destroying the module's window must not end a host's own event loop: its close
// event is delivered with quit-on-last-window-closed off, then the host's setting returns.
class HostLoopGuard : public QObject {
public:
    using QObject::QObject;

    // Runs `fn` with the application's quit-on-last-window-closed off.
    template <typename Fn>
    static void withoutQuitOnLastWindowClosed(Fn&& fn) {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        const bool quit = app && app != ownApplication && QGuiApplication::quitOnLastWindowClosed();
        if (quit) QGuiApplication::setQuitOnLastWindowClosed(false);
        fn();
        if (quit) QGuiApplication::setQuitOnLastWindowClosed(true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || delivering_) return false;
        delivering_ = true;
        withoutQuitOnLastWindowClosed([&] { QCoreApplication::sendEvent(watched, event); });
        delivering_ = false;
        return true;
    }

private:
    bool delivering_ = false;
};

}  // namespace

struct kivo_module {
    kivo_channel* channel = nullptr;
    std::unique_ptr<kivo::module::KivoModule> module;
    // Receiver of the calls queued from other threads: they die with it.
    std::unique_ptr<QObject> context;
    std::unique_ptr<HostLoopGuard> loopGuard;
    // The host's window the module's window sits in (kivo_module_set_parent_window).
    std::unique_ptr<QWindow> foreignParent;
    kivo_module_close_fn onClose = nullptr;
    void* closeUserData = nullptr;
    kivo_module_keep_screen_on_fn keepScreenOn = nullptr;
    kivo_module_audio_session_fn configureAudioSession = nullptr;
    void* deviceUserData = nullptr;
    bool screenKeptOn = false;
    bool destroying = false;

    void setScreenKeptOn(bool on) {
        if (on == screenKeptOn) return;
        screenKeptOn = on;
        if (keepScreenOn) keepScreenOn(deviceUserData, on ? 1 : 0);
    }
};

kivo::module::KivoModule* kivo_module_object(kivo_module* m) { return m ? m->module.get() : nullptr; }

namespace {

bool configureAudioSession(kivo_module* m, const kivo::platform::AudioSessionConfiguration& c) {
    if (!m->configureAudioSession) return true;
    using C = kivo::platform::AudioSessionConfiguration;
    // The texts name the members' only values today; later versions add values.
    kivo_audio_session session{};
    session.category = c.category == C::Category::playback ? "playback" : "";
    session.mode = c.mode == C::Mode::spokenAudio ? "spokenAudio" : "";
    session.content_type = c.contentType == C::ContentType::speech ? "speech" : "";
    session.usage = c.usage == C::Usage::media ? "media" : "";
    session.focus_gain = c.focusGain == C::FocusGain::gain ? "gain" : "";
    session.pause_when_ducked = c.pauseWhenDucked ? 1 : 0;
    return m->configureAudioSession(m->deviceUserData, &session) == 0;
}

void destroyNow(kivo_module* m) {
    if (m->destroying) {
        qCWarning(lcHost, "kivo_module_destroy was called again for a module being destroyed; "
                          "the second call did nothing");
        return;
    }
    m->destroying = true;
    m->context.reset();  // drops what other threads queued for this module
    HostLoopGuard::withoutQuitOnLastWindowClosed([m] { m->module.reset(); });
    m->setScreenKeptOn(false);
    m->foreignParent.reset();
    kivo_channel_destroy(m->channel);  // answers the waiting calls
    delete m;
}

void closeNow(kivo_module* m) {
    // A later turn, like the invokes' delivery: a close follows every invoke made before it.
    QMetaObject::invokeMethod(
        m->context.get(),
        [m] {
            if (m->module) m->module->exit();
        },
        Qt::QueuedConnection);
}

}  // namespace

extern "C" {

const char* kivo_module_version(void) { return KIVO_MODULE_VERSION; }

const char* kivo_module_protocol_version(void) { return KIVO_PROTOCOL_VERSION; }

int kivo_module_init_application(int* argc, char** argv) {
    if (QCoreApplication::instance()) return KIVO_MODULE_OK;
    kivo::host::installLogHandler();
    static int fallbackArgc = 1;
    static char name[] = "kivo";
    static char* fallbackArgv[] = {name, nullptr};
    int& args = argc ? *argc : fallbackArgc;
    char** values = argc ? argv : fallbackArgv;
    // Held until the application object has its own connection.
    const kivo::host::DisplayProbe probe = kivo::host::probeDisplay(args, values);
    if (!probe.canStart) {
        qCWarning(lcHost, "no window system to start the module on (%s); without a display set "
                          "QT_QPA_PLATFORM=offscreen",
                  qPrintable(probe.why));
        return KIVO_MODULE_NO_DISPLAY;
    }
    kivo::platform::selectMediaBackend();
    // The controls' style the screens are drawn for (as in kivo-host).
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    // Drawing into memory needs no GPU.
    if (probe.offscreen && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    auto* app = new QGuiApplication(args, values);
    app->setQuitOnLastWindowClosed(false);
    ownApplication = app;
    return QCoreApplication::instance() ? KIVO_MODULE_OK : KIVO_MODULE_ERROR;
}

kivo_module* kivo_module_create(const char* cacheDir) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        qCWarning(lcHost, "kivo_module_create needs a GUI application object "
                          "(kivo_module_init_application or the host's QGuiApplication)");
        return nullptr;
    }
    if (!onModuleThread()) {
        wrongThread("kivo_module_create", " and returned NULL");
        return nullptr;
    }
    kivo::host::installLogHandler();
    auto* m = new kivo_module;
    m->channel = kivo_channel_create(nullptr);
    if (!m->channel) {
        delete m;
        return nullptr;
    }
    m->context = std::make_unique<QObject>();
    // The shared library carries its fonts as resources (none in a static build).
    kivo::components::loadFonts(QStringLiteral(":/Kivo/fonts"));
    kivo::module::ModuleOptions options;
    if (cacheDir) options.cacheDirectory = QString::fromUtf8(cacheDir);
    // The hooks are looked up when called: the host may set them after creation.
    options.device.keepScreenOn = [m](bool on) { m->setScreenKeptOn(on); };
    options.device.configureAudioSession = [m](const kivo::platform::AudioSessionConfiguration& c) {
        return configureAudioSession(m, c);
    };
    m->module = std::make_unique<kivo::module::KivoModule>(
        kivo::platform::moduleEndpoint(m->channel), options);
    // Queued: the usage report was sent just before and reaches the host on the next turn of
    // the event loop; a host that quits when told to close must have it by then.
    QObject::connect(
        m->module.get(), &kivo::module::KivoModule::closeRequested, m->module.get(),
        [m] {
            if (m->onClose) m->onClose(m->closeUserData);
        },
        Qt::QueuedConnection);
    // FFmpeg's own lines join the log once the media backend has loaded it.
    kivo::platform::whenMediaBackendPrepared(m->context.get(), [](bool) { kivo::host::routeMediaBackendLog(); });
    if (auto* window = m->module->window()) {
        m->loopGuard = std::make_unique<HostLoopGuard>();
        window->installEventFilter(m->loopGuard.get());
    }
    return m;
}

void kivo_module_destroy(kivo_module* m) {
    if (!m) return;
    if (onModuleThread()) {
        destroyNow(m);
        return;
    }
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, [m] { destroyNow(m); }, Qt::QueuedConnection);
}

const char* kivo_module_channel_name(const kivo_module* m) {
    return m ? kivo_channel_name(m->channel) : nullptr;
}

void kivo_module_invoke(kivo_module* m, const char* method, const char* arguments,
                        kivo_channel_reply_fn onReply, void* userData) {
    if (!m) {
        if (!onReply) return;
        // Like every answer, on a later turn of the module's thread.
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [onReply, userData] { onReply(userData, KIVO_CHANNEL_ERROR, "no module"); },
                Qt::QueuedConnection);
        else
            onReply(userData, KIVO_CHANNEL_ERROR, "no module");
        return;
    }
    if (onModuleThread()) {
        kivo_channel_invoke(m->channel, method, arguments, onReply, userData);
        return;
    }
    // The texts are the caller's: copied before the call returns.
    std::optional<std::string> methodCopy, argumentsCopy;
    if (method) methodCopy = method;
    if (arguments) argumentsCopy = arguments;
    QMetaObject::invokeMethod(
        m->context.get(),
        [m, methodCopy = std::move(methodCopy), argumentsCopy = std::move(argumentsCopy), onReply,
         userData] {
            kivo_channel_invoke(m->channel, methodCopy ? methodCopy->c_str() : nullptr,
                                argumentsCopy ? argumentsCopy->c_str() : nullptr, onReply, userData);
        },
        Qt::QueuedConnection);
}

void kivo_module_set_call_handler(kivo_module* m, kivo_channel_call_fn onCall, void* userData) {
    if (!m) return;
    onModuleThreadDo(m->context.get(),
                     [m, onCall, userData] { kivo_channel_set_call_handler(m->channel, onCall, userData); });
}

void kivo_module_set_close_handler(kivo_module* m, kivo_module_close_fn onClose, void* userData) {
    if (!m) return;
    onModuleThreadDo(m->context.get(), [m, onClose, userData] {
        m->onClose = onClose;
        m->closeUserData = userData;
    });
}

void kivo_module_close(kivo_module* m) {
    if (!m) return;
    onModuleThreadDo(m->context.get(), [m] { closeNow(m); });
}

int kivo_module_run(void) {
    if (!QCoreApplication::instance()) return KIVO_MODULE_ERROR;
    if (!onModuleThread()) {
        wrongThread("kivo_module_run", " and returned KIVO_MODULE_WRONG_THREAD");
        return KIVO_MODULE_WRONG_THREAD;
    }
    return QCoreApplication::exec();
}

void kivo_module_quit(int code) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    if (onModuleThread())
        QCoreApplication::exit(code);
    else
        QMetaObject::invokeMethod(app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

int kivo_module_post(kivo_module_task_fn fn, void* userData) {
    auto* app = QCoreApplication::instance();
    if (!fn || !app) return KIVO_MODULE_ERROR;
    QMetaObject::invokeMethod(app, [fn, userData] { fn(userData); }, Qt::QueuedConnection);
    return KIVO_MODULE_OK;
}

void kivo_module_set_log_handler(kivo_log_fn onLog, void* userData, kivo_log_level threshold) {
    kivo::host::setLogHandler(onLog, userData, threshold);
}

void kivo_module_set_device_hooks(kivo_module* m, kivo_module_keep_screen_on_fn keepScreenOn,
                                  kivo_module_audio_session_fn configureAudioSession,
                                  void* userData) {
    if (!m) return;
    onModuleThreadDo(m->context.get(), [m, keepScreenOn, configureAudioSession, userData] {
        const bool on = m->screenKeptOn;
        m->setScreenKeptOn(false);  // the old hook's pair ends
        m->keepScreenOn = keepScreenOn;
        m->configureAudioSession = configureAudioSession;
        m->deviceUserData = userData;
        m->setScreenKeptOn(on);
    });
}

int kivo_module_set_window_size(kivo_module* m, int width, int height) {
    if (!m || width <= 0 || height <= 0) return KIVO_MODULE_ERROR;
    onModuleThreadDo(m->context.get(), [m, width, height] {
        if (auto* window = m->module->window()) window->resize(width, height);
    });
    return KIVO_MODULE_OK;
}

int kivo_module_set_parent_window(kivo_module* m, void* parent) {
    if (!m) return KIVO_MODULE_ERROR;
    if (!onModuleThread()) {
        wrongThread("kivo_module_set_parent_window", " and returned KIVO_MODULE_WRONG_THREAD");
        return KIVO_MODULE_WRONG_THREAD;
    }
    QQuickWindow* window = m->module->window();
    if (!window) return KIVO_MODULE_ERROR;
    if (!parent) {
        window->setParent(nullptr);
        m->foreignParent.reset();
        return KIVO_MODULE_OK;
    }
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("windows") &&
        platform != QLatin1String("cocoa")) {
        qCWarning(lcHost, "the %s platform cannot place the module's window in a host's window",
                  qPrintable(platform));
        return KIVO_MODULE_ERROR;
    }
    std::unique_ptr<QWindow> foreign(QWindow::fromWinId(reinterpret_cast<WId>(parent)));
    if (!foreign) return KIVO_MODULE_ERROR;
    window->setParent(foreign.get());
    window->setPosition(0, 0);
    m->foreignParent = std::move(foreign);
    return KIVO_MODULE_OK;
}

void* kivo_module_window(kivo_module* m) {
    if (!m) return nullptr;
    if (!onModuleThread()) {
        wrongThread("kivo_module_window", " and returned NULL");
        return nullptr;
    }
    return m->module->window();
}

void* kivo_module_native_window(kivo_module* m) {
    if (!m) return nullptr;
    if (!onModuleThread()) {
        wrongThread("kivo_module_native_window", " and returned NULL");
        return nullptr;
    }
    QQuickWindow* window = m->module->window();
    return window ? reinterpret_cast<void*>(window->winId()) : nullptr;
}

}  // extern "C"

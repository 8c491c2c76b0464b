#include "host/kivo_module.h"
#include "host/kivo_module_object.h"

#include "kivo_module/kivo_module.h"

#include "kivo/kivo_version.h"
#include "kivo_components/theme/fonts.h"
#include "platform/channel/kivo_channel_bridge.h"
#include "platform/media/media_backend.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <memory>

struct kivo_module {
    kivo_channel* channel = nullptr;
    std::unique_ptr<kivo::module::KivoModule> module;
    kivo_module_close_fn onClose = nullptr;
    void* closeUserData = nullptr;
};

kivo::module::KivoModule* kivo_module_object(kivo_module* m) { return m ? m->module.get() : nullptr; }

extern "C" {

const char* kivo_module_version(void) { return KIVO_MODULE_VERSION; }

const char* kivo_module_protocol_version(void) { return KIVO_PROTOCOL_VERSION; }

int kivo_module_init_application(int* argc, char** argv) {
    if (QCoreApplication::instance()) return 0;
    kivo::platform::selectMediaBackend();
    // The controls' style the screens are drawn for (as in kivo-host).
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    static int fallbackArgc = 1;
    static char name[] = "kivo";
    static char* fallbackArgv[] = {name, nullptr};
    auto* app = new QGuiApplication(argc ? *argc : fallbackArgc, argc ? argv : fallbackArgv);
    app->setQuitOnLastWindowClosed(false);
    return QCoreApplication::instance() ? 0 : -1;
}

kivo_module* kivo_module_create(const char* cacheDir) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    auto* m = new kivo_module;
    m->channel = kivo_channel_create(nullptr);
    if (!m->channel) {
        delete m;
        return nullptr;
    }
    // The shared library carries its fonts as resources (none in a static build).
    kivo::components::loadFonts(QStringLiteral(":/Kivo/fonts"));
    kivo::module::ModuleOptions options;
    if (cacheDir) options.cacheDirectory = QString::fromUtf8(cacheDir);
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
    return m;
}

void kivo_module_destroy(kivo_module* m) {
    if (!m) return;
    m->module.reset();
    kivo_channel_destroy(m->channel);
    delete m;
}

const char* kivo_module_channel_name(const kivo_module* m) {
    return m ? kivo_channel_name(m->channel) : nullptr;
}

void kivo_module_invoke(kivo_module* m, const char* method, const char* arguments,
                        kivo_channel_reply_fn onReply, void* userData) {
    if (!m) {
        if (onReply) onReply(userData, KIVO_CHANNEL_ERROR, "no module");
        return;
    }
    kivo_channel_invoke(m->channel, method, arguments, onReply, userData);
}

void kivo_module_set_call_handler(kivo_module* m, kivo_channel_call_fn onCall, void* userData) {
    if (m) kivo_channel_set_call_handler(m->channel, onCall, userData);
}

void kivo_module_set_close_handler(kivo_module* m, kivo_module_close_fn onClose, void* userData) {
    if (!m) return;
    m->onClose = onClose;
    m->closeUserData = userData;
}

void kivo_module_close(kivo_module* m) {
    if (m && m->module) m->module->exit();
}

int kivo_module_run(void) { return QCoreApplication::instance() ? QCoreApplication::exec() : -1; }

void kivo_module_quit(int code) {
    if (QCoreApplication::instance()) QCoreApplication::exit(code);
}

}  // extern "C"

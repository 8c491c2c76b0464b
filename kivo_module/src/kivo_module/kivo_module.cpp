#include "kivo_module/kivo_module.h"

#include "kivo_module/exit_sdk.h"
#include "kivo_module/holders.h"
#include "kivo_module/my_app.h"

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/kivo_components.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/services/method_channel_service.h"
#include "kivo_components/services/platform_services_provider.h"
#include "kivo_components/theme/fonts.h"

#include "platform/media/media_backend.h"

#include "state/qml_bridge.h"

#include <QDir>
#include <QImageReader>
#include <QMediaPlayer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

KIVO_IMPORT_QML_MODULES
Q_IMPORT_QML_PLUGIN(Kivo_ModulePlugin)

namespace kivo::module {

namespace {

void logPluginFailure(const char* plugin, const QString& error) {
    qWarning("Kivo: registering the %s plugin failed: %s. The module may not work as expected.",
             plugin, qPrintable(error));
}

}  // namespace

int checkVideoPlayer() {
    try {
        QMediaPlayer probe;
        if (!probe.isAvailable()) {
            logPluginFailure("video player", QStringLiteral("no media backend is available"));
            return 1;
        }
    } catch (const std::exception& e) {
        logPluginFailure("video player", QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}

int runStartupChecks(bool includeVideoPlayer) {
    int failures = 0;
    // Each check is guarded on its own: one failure does not stop the others.
    try {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (dir.isEmpty() || !QDir().mkpath(dir)) {
            logPluginFailure("file-system paths", QStringLiteral("no writable cache location"));
            ++failures;
        }
    } catch (const std::exception& e) {
        logPluginFailure("file-system paths", QString::fromUtf8(e.what()));
        ++failures;
    }
    try {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
            logPluginFailure("SQL store", QStringLiteral("the SQLite driver is not available"));
            ++failures;
        }
    } catch (const std::exception& e) {
        logPluginFailure("SQL store", QString::fromUtf8(e.what()));
        ++failures;
    }
    if (includeVideoPlayer) failures += checkVideoPlayer();
    return failures;
}

// The platform services the module was given, closing through the module's own signal.
class KivoModule::Services : public platform::WindowPlatformServices {
public:
    Services(KivoModule* module, platform::DeviceHooks hooks)
        : platform::WindowPlatformServices(nullptr, std::move(hooks)), module_(module) {}
    void requestClose() override {
        platform::WindowPlatformServices::requestClose();
        if (module_) emit module_->closeRequested();
    }

private:
    QPointer<KivoModule> module_;
};

KivoModule::KivoModule(platform::MethodChannel& channel, ModuleOptions options, QObject* parent)
    : QObject(parent), services_(std::make_unique<Services>(this, options.device)) {
    // Portrait only, transparent status bar (applied again once the window exists).
    services_->lockPortraitUp();
    services_->setStatusBarTransparent();

    // One container for the module's life, with the platform given by the host. Its close
    // routine is exitSDK on this container; MyApp puts its navigators in place.
    std::vector<state::Override> overrides = moduleOverrides(channel, *services_, options);
    overrides.push_back(components::closeModuleProvider.overrideWith([](state::Ref& ref) {
        QPointer<state::Container> container = ref.container();
        return components::CloseModule{[container] {
            if (container) exitSDK(*container);
        }};
    }));
    for (auto& o : options.overrides) overrides.push_back(std::move(o));
    container_ = std::make_unique<state::Container>(std::move(overrides));

    // The channel handler is registered before the first frame.
    container_->read(components::invokeMethodChannelProvider);

    engine_ = std::make_unique<QQmlApplicationEngine>();
    // The splash draws with the regular face only; the other font files register on a worker
    // thread once the window exists, and are all in before a configuration draws anything
    // else (this listener runs before MyApp's).
    components::prepareEngineForFirstFrame(*engine_);
    fontsReady_ = container_->listen(myAppProvider, [](const AppInputs&, const AppInputs&) {
        components::loadFonts();
    });
    engine_->setUiLanguage(MyApp::supportedLocales().constFirst().name());
    state::setContextContainer(engine_->rootContext(), container_.get());
    app_ = new MyApp(*container_, this);
    engine_->rootContext()->setContextProperty(QStringLiteral("myApp"), app_);
    engine_->load(QUrl(options.mainQml.isEmpty() ? QStringLiteral("qrc:/Kivo/Module/qml/Main.qml")
                                                 : options.mainQml));
    components::loadFontsInBackground();
    if (auto* w = window()) {
        services_->setWindow(w);
        services_->lockPortraitUp();
        services_->setStatusBarTransparent();
        // The media backend (some 20 MB and 100+ ms of loading that neither the splash nor a
        // list needs) loads off the GUI thread when the first video needs it: check it then.
        if (options.checkVideoPlayerAfterFirstFrame)
            platform::whenMediaBackendPrepared(this, [](bool available) {
                if (!available)
                    logPluginFailure("video player", QStringLiteral("no media backend is available"));
            });
        // The file cache (its SQLite index, a folder sync) opens once the splash is drawn,
        // not while the first list makes its pictures.
        auto opened = std::make_shared<QMetaObject::Connection>();
        *opened = connect(w, &QQuickWindow::frameSwapped, this, [this, opened] {
            disconnect(*opened);
            if (container_) container_->read(components::fileCacheProvider);
            // Qt Quick loads every image-format plugin with the first picture it reads from a
            // file: on a worker meanwhile, not on the GUI thread while a list makes its rows.
            QThreadPool::globalInstance()->start([] { (void)QImageReader::supportedImageFormats(); });
        }, Qt::QueuedConnection);
    }
}

KivoModule::~KivoModule() {
    components::loadFonts();  // the worker is done before the application goes
    engine_.reset();
    delete app_;
    app_ = nullptr;
}

QQuickWindow* KivoModule::window() const {
    if (!engine_ || engine_->rootObjects().isEmpty()) return nullptr;
    return qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
}

void KivoModule::exit() { exitSDK(*container_); }

platform::PlatformServices& KivoModule::platformServices() { return *services_; }

}  // namespace kivo::module

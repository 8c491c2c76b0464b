// kivo-host: embeds the module the way a phone host would, in a 390 by 844 portrait window.
//   --config FILE      send that configuration with "getResult" once the module has started
//   --channel stdio    speak the line protocol on standard input and output instead
//   --cache-dir DIR    the module's media file cache
//   --self-test        load every QML file and build every screen once, then quit
//   --gallery          show the component gallery
//   --version          the module's version and its channel protocol's
//   --log-level LEVEL  debug, info, warning (the default) or error: the lowest level of the
//                      module's, Qt's and the media backend's lines on standard error
// Without a display it exits with status 1 and says so; QT_QPA_PLATFORM=offscreen runs it
// headless.
//   --tour, --measure-startup, --measure-content: see kivo_module/tour/host_hooks.h
#include "demo_host/screen_saver_inhibitor.h"
#include "host/display_probe.h"
#include "host/host_log.h"
#include "host/kivo_module.h"
#include "kivo_module/kivo_module.h"
#include "kivo_module/self_test.h"

#include "kivo/kivo_version.h"

#include "platform/channel/in_process_channel.h"
#include "platform/channel/stdio_channel.h"
#include "platform/media/media_backend.h"

#ifndef KIVO_HOST_WITHOUT_TOUR
#include "tour/host_hooks.h"
#endif
#ifdef KIVO_HOST_FONT_RESOURCE
#include "kivo_components/theme/fonts.h"
#endif

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace kivo;

#define KIVO_HOST_VERSION KIVO_MODULE_VERSION " (protocol " KIVO_PROTOCOL_VERSION ")"

int main(int argc, char** argv) {
    // Answered before the application object, which needs a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("kivo-host %s\n", KIVO_HOST_VERSION);
            return 0;
        }
    }
    // Quiet below warnings until the command line says otherwise.
    kivo_module_set_log_handler(nullptr, nullptr, KIVO_LOG_WARNING);
    host::DisplayProbe display = host::probeDisplay(argc, argv);
    if (!display.canStart) {
        std::fprintf(stderr, "kivo-host: no window system to start on (%s); without a display "
                             "set QT_QPA_PLATFORM=offscreen\n",
                     qPrintable(display.why));
        return 1;
    }
    if (display.offscreen && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    platform::selectMediaBackend();
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    QGuiApplication app(argc, argv);
    display.connection.reset();  // the application has its own connection now
    QGuiApplication::setApplicationName(QStringLiteral("kivo-host"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KIVO_HOST_VERSION));
    // The host, not the last window, decides when the process ends.
    app.setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Embeds the Kivo module in a window."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("Configuration sent with getResult."),
                                          QStringLiteral("file"));
    const QCommandLineOption channelOption(QStringLiteral("channel"),
                                           QStringLiteral("Transport: in-process or stdio."),
                                           QStringLiteral("transport"), QStringLiteral("in-process"));
    const QCommandLineOption cacheOption(QStringLiteral("cache-dir"),
                                         QStringLiteral("Folder of the media file cache."),
                                         QStringLiteral("dir"));
    const QCommandLineOption selfTestOption(QStringLiteral("self-test"),
                                            QStringLiteral("Load every QML file and screen, then quit."));
    const QCommandLineOption galleryOption(QStringLiteral("gallery"),
                                           QStringLiteral("Show the component gallery."));
    const QCommandLineOption logOption(QStringLiteral("log-level"),
                                       QStringLiteral("Lowest level on standard error: debug, info, warning, error."),
                                       QStringLiteral("level"), QStringLiteral("warning"));
    parser.addOptions({configOption, channelOption, cacheOption, selfTestOption, galleryOption, logOption});
#ifndef KIVO_HOST_WITHOUT_TOUR
    tour::addHostOptions(parser);
#endif
    parser.process(app);
    const QStringList levels{QStringLiteral("debug"), QStringLiteral("info"), QStringLiteral("warning"),
                             QStringLiteral("error")};
    const auto level = levels.indexOf(parser.value(logOption));
    if (level < 0) {
        std::fprintf(stderr, "kivo-host: --log-level is one of debug, info, warning, error\n");
        return 2;
    }
    kivo_module_set_log_handler(nullptr, nullptr, static_cast<kivo_log_level>(level));

    if (parser.isSet(selfTestOption)) return module::runSelfTest();

    module::runStartupChecks(/*includeVideoPlayer=*/false);
#ifdef KIVO_HOST_FONT_RESOURCE
    components::loadFonts(QStringLiteral(":/Kivo/fonts"));  // compiled in, not the build tree's
#endif
    // While a timed exercise plays, the desktop's screen saver waits (when there is one).
    host::ScreenSaverInhibitor screenSaver;
    module::ModuleOptions options;
    options.device.keepScreenOn = [&screenSaver](bool on) { screenSaver.setInhibited(on); };
    options.checkVideoPlayerAfterFirstFrame = true;
    options.cacheDirectory = parser.value(cacheOption);
    if (parser.isSet(galleryOption))
        options.mainQml = QStringLiteral("qrc:/Kivo/Module/qml/GalleryWindow.qml");

    const bool stdio = parser.value(channelOption) == QLatin1String("stdio");
    std::unique_ptr<platform::StdioChannel> stdioChannel;
    std::unique_ptr<platform::InProcessChannel> inProcess;
    platform::MethodChannel* moduleEnd = nullptr;
    if (stdio) {
        stdioChannel = platform::StdioChannel::forStandardStreams();
        moduleEnd = &stdioChannel->channel();
    } else {
        inProcess = std::make_unique<platform::InProcessChannel>();
        moduleEnd = &inProcess->module();
        // The host's side: print the usage report when it arrives.
        inProcess->host().setMethodCallHandler([](platform::MethodCall call) {
            return [](platform::MethodCall c) -> QCoro::Task<platform::MethodResult> {
                if (c.method == QLatin1String("receiveResult") && c.arguments.text()) {
                    std::fputs(c.arguments.text()->toUtf8().constData(), stdout);
                    std::fputc('\n', stdout);
                    std::fflush(stdout);
                }
                co_return platform::MethodResult::success();
            }(std::move(call));
        });
    }

    // FFmpeg's own lines follow the same threshold once the media backend has loaded it.
    platform::whenMediaBackendPrepared(&app, [](bool) { host::routeMediaBackendLog(); });
    module::KivoModule kivoModule(*moduleEnd, options);
    if (!kivoModule.window()) return 1;

#ifndef KIVO_HOST_WITHOUT_TOUR
    int modeExit = 0;
    if (tour::startHostMode(parser, kivoModule, inProcess ? &inProcess->host() : nullptr, modeExit))
        return modeExit == 0 ? app.exec() : modeExit;
#endif

    // Closing: give the report a moment to leave, then end.
    QObject::connect(&kivoModule, &module::KivoModule::closeRequested, &app, [&app] {
        QTimer::singleShot(300, &app, [&app] { app.exit(0); });
    });
    if (stdioChannel)
        QObject::connect(stdioChannel.get(), &platform::StdioChannel::inputClosed, &app,
                         [&app] { QTimer::singleShot(300, &app, [&app] { app.exit(0); }); });

    if (parser.isSet(configOption) && inProcess) {
        QFile file(parser.value(configOption));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "kivo-host: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        const QString text = QString::fromUtf8(file.readAll());
        QTimer::singleShot(0, &app, [&inProcess, text] {
            [](platform::MethodChannel* host, QString t) -> QCoro::Task<> {
                auto reply = co_await host->invokeMethod(QStringLiteral("getResult"), t);
                if (reply.kind() == platform::MethodResult::Kind::error)
                    std::fprintf(stderr, "kivo-host: the module refused the configuration: %s\n",
                                 qPrintable(reply.errorMessage()));
            }(&inProcess->host(), text);
        });
    }
    return app.exec();
}

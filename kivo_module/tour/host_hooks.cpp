#include "tour/host_hooks.h"

#include "tour/measure.h"
#include "tour/tour_runner.h"

#include "kivo_module/kivo_module.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace kivo::tour {

namespace {

const QCommandLineOption& tourOption() {
    static const QCommandLineOption o(QStringLiteral("tour"), QStringLiteral("Walk the module through a tour script."),
                                      QStringLiteral("script"));
    return o;
}
const QCommandLineOption& tourOutOption() {
    static const QCommandLineOption o(QStringLiteral("tour-out"), QStringLiteral("Folder of the tour's pictures."),
                                      QStringLiteral("dir"), QStringLiteral("tour"));
    return o;
}
const QCommandLineOption& tourBackendOption() {
    static const QCommandLineOption o(QStringLiteral("tour-backend"),
                                      QStringLiteral("Base URL of the demo backend the tour talks to."),
                                      QStringLiteral("url"));
    return o;
}
const QCommandLineOption& tourAuditOption() {
    static const QCommandLineOption o(QStringLiteral("tour-audit"),
                                      QStringLiteral("Stop at every shot for an accessibility auditor on stdin/stdout."));
    return o;
}
const QCommandLineOption& tourLargeTextOption() {
    static const QCommandLineOption o(QStringLiteral("tour-large-text"),
                                      QStringLiteral("Every text style at 1.5 times its size; resting shots must draw "
                                                     "their texts whole."));
    return o;
}

const QCommandLineOption& tourScenesOption() {
    static const QCommandLineOption o(QStringLiteral("tour-scenes"),
                                      QStringLiteral("Walk only these scenes (comma-separated names)."),
                                      QStringLiteral("names"));
    return o;
}
const QCommandLineOption& startupOption() {
    static const QCommandLineOption o(QStringLiteral("measure-startup"),
                                      QStringLiteral("Print the time of the first frame and the peak memory, then quit."));
    return o;
}
const QCommandLineOption& contentOption() {
    static const QCommandLineOption o(
        QStringLiteral("measure-content"),
        QStringLiteral("Send --config after the first frame; print the time until the assessment list is drawn."));
    return o;
}

const QCommandLineOption& listOption() {
    static const QCommandLineOption o(
        QStringLiteral("measure-list"),
        QStringLiteral("Send --config after the first frame; print the time until the list screen is drawn."),
        QStringLiteral("screen"));
    return o;
}
const QCommandLineOption& scrollOption() {
    static const QCommandLineOption o(QStringLiteral("measure-scroll"),
                                      QStringLiteral("With --measure-list: then scroll the list end to end."));
    return o;
}

bool readFile(const QString& path, QByteArray& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    out = f.readAll();
    return true;
}

}  // namespace

void addHostOptions(QCommandLineParser& parser) {
    parser.addOptions({tourOption(), tourOutOption(), tourBackendOption(), tourAuditOption(), tourScenesOption(), tourLargeTextOption(),
                       startupOption(), contentOption(), listOption(), scrollOption()});
}

bool startHostMode(const QCommandLineParser& parser, module::KivoModule& module, platform::MethodChannel* host,
                   int& exitCode) {
    const QString configOption = QStringLiteral("config");
    if (parser.isSet(startupOption())) {
        measureStartup(module.window());
        return true;
    }
    const bool tour = parser.isSet(tourOption());
    const bool list = parser.isSet(listOption());
    if (!tour && !list && !parser.isSet(contentOption())) return false;
    exitCode = 2;
    if (!host) {
        std::fprintf(stderr, "kivo-host: the tour and the measurements need the in-process channel\n");
        return true;
    }
    QByteArray config;
    if (parser.isSet(configOption) && !readFile(parser.value(configOption), config)) {
        std::fprintf(stderr, "kivo-host: cannot read %s\n", qPrintable(parser.value(configOption)));
        return true;
    }
    if (!tour) {
        if (config.isEmpty()) {
            std::fprintf(stderr, "kivo-host: --measure-content and --measure-list need --config FILE\n");
            return true;
        }
        exitCode = 0;
        if (list) {
            measureList(module, *host, QString::fromUtf8(config), parser.value(listOption()),
                        parser.isSet(scrollOption()));
            return true;
        }
        measureContent(module, *host, QString::fromUtf8(config));
        return true;
    }

    TourOptions options;
    options.scriptPath = parser.value(tourOption());
    options.outputDir = QDir(parser.value(tourOutOption())).absolutePath();
    options.backendUrl = parser.value(tourBackendOption());
    options.audit = parser.isSet(tourAuditOption());
    options.largeText = parser.isSet(tourLargeTextOption());
    if (parser.isSet(tourScenesOption()))
        options.scenes = parser.value(tourScenesOption()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    while (options.backendUrl.endsWith(QLatin1Char('/'))) options.backendUrl.chop(1);
    if (!options.backendUrl.isEmpty())
        options.connection = {{"apiBaseUrl", options.backendUrl.toStdString()},
                              {"apiKey", "demo-key"},
                              {"userId", "demo-user"}};
    if (!config.isEmpty()) {
        try {
            options.hostConfig = nlohmann::ordered_json::parse(config.toStdString());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kivo-host: %s is not valid JSON: %s\n", qPrintable(parser.value(configOption)),
                         e.what());
            return true;
        }
        if (!options.hostConfig.is_object()) {
            std::fprintf(stderr, "kivo-host: %s must hold a JSON object\n", qPrintable(parser.value(configOption)));
            return true;
        }
    }
    exitCode = 0;
    QTimer::singleShot(0, &module, [&module, host, options] {
        TourRunner runner(module, *host, options);
        const int rc = runner.run();
        std::printf("%s\n", qPrintable(QDir(options.outputDir).filePath(QStringLiteral("index.html"))));
        std::fflush(stdout);
        QCoreApplication::exit(rc);
    });
    return true;
}

}  // namespace kivo::tour

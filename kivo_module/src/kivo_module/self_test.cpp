#include "kivo_module/self_test.h"

#include "kivo_module/holders.h"
#include "kivo_module/kivo_module.h"

#include "kivo_components/kivo_components.h"
#include "kivo_components/routing/routes.h"

#include "platform/channel/in_process_channel.h"
#include "platform/navigation/navigator.h"

#include "state/qml_bridge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

namespace kivo::module {

namespace {

int g_problems = 0;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    const bool fromQml = (ctx.file && QByteArray(ctx.file).contains(".qml")) ||
                         msg.contains(QLatin1String(".qml"));
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml) {
        ++g_problems;
        std::fprintf(stderr, "self-test: %s\n", qPrintable(msg));
    } else if (g_previous) {
        g_previous(type, ctx, msg);
    }
}

void spin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Arguments that every route function accepts.
QVariantMap sampleArguments() {
    return {{"assessmentId", qint64(1)}, {"serieId", qint64(1)}, {"reliefId", qint64(1)},
            {"prescribedExerciseId", qint64(1)}};
}

}  // namespace

int runSelfTest() {
    g_previous = qInstallMessageHandler(collect);
    int files = 0;
    {
        QQmlEngine engine;
        components::prepareEngine(engine);
        QDirIterator it(QStringLiteral(":/Kivo"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + path));
            ++files;
            if (component.isError()) {
                for (const auto& e : component.errors())
                    std::fprintf(stderr, "self-test: %s\n", qPrintable(e.toString()));
                ++g_problems;
            }
        }
    }

    // Every screen of the route table, built once in a real window.
    int screens = 0;
    {
        platform::InProcessChannel channel;
        ModuleOptions options;
        options.mainQml = QStringLiteral("qrc:/Kivo/Module/qml/SelfTestWindow.qml");
        KivoModule module(channel.module(), options);
        auto* window = module.window();
        if (!window) {
            std::fprintf(stderr, "self-test: the module window did not load\n");
            ++g_problems;
        } else {
            for (const auto& entry : components::routeTable()) {
                auto route = components::makeRoute(entry.name, sampleArguments());
                if (!route || route->componentUrl == components::unavailableScreenUrl()) continue;
                QQmlComponent component(&module.engine(), QUrl(route->componentUrl));
                QObject* probe = component.beginCreate(module.engine().rootContext());
                if (!probe) {
                    for (const auto& e : component.errors())
                        std::fprintf(stderr, "self-test: %s\n", qPrintable(e.toString()));
                    ++g_problems;
                    continue;
                }
                // Give the screen the route arguments it declares, as NavigatorView does.
                const QVariantMap arguments = platform::qmlArguments(route->arguments);
                for (auto a = arguments.cbegin(); a != arguments.cend(); ++a)
                    if (probe->metaObject()->indexOfProperty(a.key().toUtf8()) >= 0)
                        probe->setProperty(a.key().toUtf8(), a.value());
                if (auto* item = qobject_cast<QQuickItem*>(probe)) {
                    item->setParentItem(window->contentItem());
                    item->setSize(window->size());
                }
                component.completeCreate();
                ++screens;
                spin(150);
                delete probe;
                spin(20);
            }
        }
    }
    qInstallMessageHandler(g_previous);
    std::fprintf(stderr, "self-test: %d QML files, %d screens, %d problems\n", files, screens,
                 g_problems);
    return g_problems == 0 ? 0 : 1;
}

}  // namespace kivo::module

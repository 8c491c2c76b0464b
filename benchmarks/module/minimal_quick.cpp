// The reference of the module's start-up and memory figures: the smallest Qt Quick program
// (one window, one text), built in the same tree with the same flags.
//   --measure-startup   print "kivo-measure first_frame_ns=<steady clock> vmhwm_kb=<peak RSS>
//                       loaded_ns=... app_ns=... window_ns=..." at the first frame, then quit
//                       (the same start-up marks as kivo-host's)
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

long long steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The program's static initialisation: the dynamic loader is done.
const long long kStaticInitNs = steadyNs();

long peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const long long appMade = steadyNs();
    const bool measure = app.arguments().contains(QStringLiteral("--measure-startup"));
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { width: 390; height: 844; visible: true; color: \"white\"\n"
                    "  Text { anchors.centerIn: parent; text: \"Hello\"; font.pixelSize: 16 } }\n");
    auto* window = engine.rootObjects().isEmpty() ? nullptr
                                                  : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) return 1;
    const long long windowMade = steadyNs();
    static std::atomic_bool done{false};
    if (measure)
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [appMade, windowMade] {
            if (done.exchange(true)) return;
            std::printf("kivo-measure first_frame_ns=%lld vmhwm_kb=%ld loaded_ns=%lld app_ns=%lld window_ns=%lld\n",
                        steadyNs(), peakResidentKb(), kStaticInitNs, appMade, windowMade);
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, [] { qApp->exit(0); }, Qt::QueuedConnection);
        }, Qt::DirectConnection);
    return app.exec();
}

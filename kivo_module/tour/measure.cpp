#include "tour/measure.h"

#include "tour/item_query.h"

#include "kivo_module/kivo_module.h"

#include "kivo_components/routing/routes.h"

#include "platform/channel/method_channel.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace kivo::tour {

namespace {

long long steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void quitSoon(int code) {
    QMetaObject::invokeMethod(qApp, [code] { qApp->exit(code); }, Qt::QueuedConnection);
}

QCoro::Task<> sendConfiguration(platform::MethodChannel* host, QString text) {
    auto reply = co_await host->invokeMethod(QStringLiteral("getResult"), text);
    if (!reply.isSuccess()) {
        std::fprintf(stderr, "kivo-host: the module refused the configuration: %s\n",
                     qPrintable(reply.errorMessage()));
        std::fflush(stderr);
        qApp->exit(2);
    }
}

}  // namespace

long peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void measureStartup(QQuickWindow* window) {
    auto done = std::make_shared<std::atomic_bool>(false);
    // frameSwapped comes from the render thread: take the figures there, quit on the GUI thread.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [done] {
        if (done->exchange(true)) return;
        std::printf("kivo-measure first_frame_ns=%lld vmhwm_kb=%ld\n", steadyNs(), peakResidentKb());
        std::fflush(stdout);
        quitSoon(0);
    }, Qt::DirectConnection);
}

void measureContent(module::KivoModule& module, platform::MethodChannel& host, QString configuration) {
    auto route = components::makeRoute(QStringLiteral("assessments"), {});
    if (!route || route->componentUrl == components::unavailableScreenUrl()) {
        std::printf("kivo-measure unavailable=assessments\n");
        std::fflush(stdout);
        quitSoon(3);
        return;
    }
    QQuickWindow* window = module.window();
    struct Run {
        std::atomic_bool started{false}, armed{false}, synced{false}, done{false};
        std::atomic<long long> t0{0};
        // Where the time goes: the page built, its skeleton shown, the rows made (ms, -1: not seen).
        double pageMs = -1, skeletonMs = -1, rowsMs = -1;
    };
    auto run = std::make_shared<Run>();
    auto* poll = new QTimer(window);
    poll->setInterval(5);

    // 1. The first frame: send the configuration.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [run, &host, configuration, poll] {
        if (run->started.exchange(true)) return;
        QMetaObject::invokeMethod(poll, [run, &host, configuration, poll] {
            run->t0 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch()).count();
            sendConfiguration(&host, configuration);
            poll->start();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);

    // 2. The list with its entries exists (GUI thread)...
    Selector entry;
    entry.type = QStringLiteral("AssessmentListItemInfo");
    Selector page;
    page.objectName = QStringLiteral("route-assessments");
    Selector skeleton;
    skeleton.type = QStringLiteral("AssessmentsLoadingList");
    QObject::connect(poll, &QTimer::timeout, window, [run, window, entry, page, skeleton, poll] {
        const double now = double(steadyNs() - run->t0) / 1e6;
        if (run->pageMs < 0 && findItem(window, page)) run->pageMs = now;
        if (run->skeletonMs < 0 && findItem(window, skeleton)) run->skeletonMs = now;
        if (findItem(window, entry)) {
            run->rowsMs = now;
            run->armed = true;
            poll->stop();
            window->update();
        }
    });
    // 3. ...a synchronisation after that takes it to the scene graph, and the frame that
    // follows draws it.
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [run] {
        if (run->armed) run->synced = true;
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [run] {
        if (!run->synced || run->done.exchange(true)) return;
        const double ms = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch()).count() - run->t0) / 1e6;
        std::printf("kivo-measure content_ms=%.3f vmhwm_kb=%ld page_ms=%.3f skeleton_ms=%.3f rows_ms=%.3f\n", ms,
                    peakResidentKb(), run->pageMs, run->skeletonMs, run->rowsMs);
        std::fflush(stdout);
        quitSoon(0);
    }, Qt::DirectConnection);

    QTimer::singleShot(60000, window, [run] {
        if (run->done) return;
        std::fprintf(stderr, "kivo-host: the assessment list did not draw within 60 s\n");
        quitSoon(4);
    });
}

}  // namespace kivo::tour

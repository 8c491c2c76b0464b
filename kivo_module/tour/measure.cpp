#include "tour/measure.h"

#include "tour/item_query.h"

#include "kivo_module/kivo_module.h"

#include "kivo_components/features/assessments/assessments_screens.h"
#include "kivo_components/routing/routes.h"

#include "platform/channel/method_channel.h"
#include "platform/network.h"


#include <QChildEvent>
#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

namespace {

// Start-up marks: the program's own static initialisation (the dynamic loader is done by
// then) and the application object made.
const long long kStaticInitNs = steadyNs();
std::atomic<long long> appMadeNs{0};
void markApplicationMade() { appMadeNs = steadyNs(); }

}  // namespace

}  // namespace kivo::tour

namespace {
void kivoMarkApplicationMade() { kivo::tour::markApplicationMade(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(kivoMarkApplicationMade)

namespace kivo::tour {

void measureStartup(QQuickWindow* window) {
    const long long windowMade = steadyNs();
    auto done = std::make_shared<std::atomic_bool>(false);
    // frameSwapped comes from the render thread: take the figures there, quit on the GUI thread.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [done, windowMade] {
        if (done->exchange(true)) return;
        std::printf("kivo-measure first_frame_ns=%lld vmhwm_kb=%ld loaded_ns=%lld app_ns=%lld window_ns=%lld\n",
                    steadyNs(), peakResidentKb(), kStaticInitNs, appMadeNs.load(), windowMade);
        std::fflush(stdout);
        quitSoon(0);
    }, Qt::DirectConnection);
}

namespace {

// One content run, in ms since "getResult" was sent (-1: not seen).
struct ContentRun {
    std::atomic_bool started{false}, armed{false}, synced{false}, done{false};
    std::atomic<long long> t0{0};
    std::map<const QObject*, double> pending;     // replies in flight: when each was made
    std::vector<std::pair<double, double>> api;   // API requests: made, answered
    double swapMs = -1;  // the rows reached the page model: the list is about to be made
    double listMs = -1;  // the page swapped its skeleton for the list (made, with its model)
    double rowsMs = -1;  // its rows exist

    double now() const { return double(steadyNs() - t0) / 1e6; }
};

// Every reply of the shared network manager is born as its child (a ChildAdded event).
class ReplyProbe : public QObject {
public:
    ReplyProbe(std::shared_ptr<ContentRun> run, QObject* parent) : QObject(parent), run_(std::move(run)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded && run_->t0 > 0)
            run_->pending[static_cast<QChildEvent*>(event)->child()] = run_->now();
        return QObject::eventFilter(watched, event);
    }

private:
    std::shared_ptr<ContentRun> run_;
};

// The phases of a run, ms: getResult to the first request; the requests (made to answered);
// between an answer and the next request (decoding it); the last answer to the rows in the
// page's model (decoding it, building the categories, making the rows); the swap from the
// skeleton to the list (making the list and its model); the rows (delegates); and the frame
// that draws them.
std::map<std::string, double> phasesOf(const ContentRun& r, double contentMs) {
    std::map<std::string, double> out{{"start_ms", -1}, {"requests_ms", -1}, {"decode_ms", -1},
                                      {"build_ms", -1}, {"model_ms", -1}, {"delegates_ms", -1},
                                      {"frame_ms", -1}};
    if (r.api.empty() || r.swapMs < 0 || r.listMs < 0 || r.rowsMs < 0) return out;
    double requests = 0, decode = 0;
    for (size_t i = 0; i < r.api.size(); ++i) {
        requests += r.api[i].second - r.api[i].first;
        if (i > 0) decode += r.api[i].first - r.api[i - 1].second;
    }
    out["start_ms"] = r.api.front().first;
    out["requests_ms"] = requests;
    out["decode_ms"] = decode;
    out["build_ms"] = r.swapMs - r.api.back().second;
    out["model_ms"] = r.listMs - r.swapMs;
    out["delegates_ms"] = r.rowsMs - r.listMs;
    out["frame_ms"] = contentMs - r.rowsMs;
    return out;
}

}  // namespace

void measureContent(module::KivoModule& module, platform::MethodChannel& host, QString configuration) {
    auto route = components::makeRoute(QStringLiteral("assessments"), {});
    if (!route || route->componentUrl == components::unavailableScreenUrl()) {
        std::printf("kivo-measure unavailable=assessments\n");
        std::fflush(stdout);
        quitSoon(3);
        return;
    }
    QQuickWindow* window = module.window();
    auto run = std::make_shared<ContentRun>();
    auto* poll = new QTimer(window);
    poll->setInterval(1);

    // The API requests, made and answered.
    QNetworkAccessManager* network = platform::sharedNetworkAccessManager();
    network->installEventFilter(new ReplyProbe(run, window));
    QObject::connect(network, &QNetworkAccessManager::finished, window, [run](QNetworkReply* reply) {
        const auto it = run->pending.find(reply);
        if (it == run->pending.end()) return;
        if (reply->url().path().startsWith(QLatin1String("/api/"))) run->api.emplace_back(it->second, run->now());
        run->pending.erase(it);
    });

    // 1. The first frame: send the configuration.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [run, &host, configuration, poll] {
        if (run->started.exchange(true)) return;
        QMetaObject::invokeMethod(poll, [run, &host, configuration, poll] {
            run->t0 = steadyNs();
            sendConfiguration(&host, configuration);
            poll->start();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);

    // 2. The rows exist: seen when the list is made, or after a polish (afterAnimating).
    Selector entry;
    entry.type = QStringLiteral("AssessmentListItemInfo");
    auto checkRows = [run, window, entry] {
        if (run->rowsMs >= 0 || run->listMs < 0 || !findItem(window, entry)) return;
        run->rowsMs = run->now();
        run->armed = true;
        window->update();
    };
    QObject::connect(window, &QQuickWindow::afterAnimating, window, checkRows);

    // 3. The page and its model: the rows reach the page model (the catalogue decoded, its
    // categories built, the holder's data turned into rows), then the model says "data" and
    // its Loader swaps the skeleton for the list (QML reacts first: the list is made by the
    // time the model's signal reaches us).
    Selector pageSelector;
    pageSelector.objectName = QStringLiteral("assessmentsPage");
    pageSelector.anywhere = true;
    QObject::connect(poll, &QTimer::timeout, window, [run, window, poll, pageSelector, checkRows] {
        QQuickItem* page = findItem(window, pageSelector);
        auto* model = page ? page->findChild<components::AssessmentsPageModel*>() : nullptr;
        if (!model) return;
        poll->stop();
        auto rowsArrived = [run] {
            if (run->swapMs < 0) run->swapMs = run->now();
        };
        if (model->rows()->count() > 0) rowsArrived();
        QObject::connect(model->rows(), &components::AssessmentsListModel::countChanged, window, rowsArrived);
        auto listMade = [run, model, checkRows] {
            if (run->listMs >= 0 || model->display() != state::AsyncDisplay::Data) return;
            if (run->swapMs < 0) run->swapMs = run->now();
            run->listMs = run->now();
            checkRows();
        };
        QObject::connect(model, &components::AssessmentsPageModel::displayChanged, window, listMade);
        listMade();
    });

    // 4. A synchronisation after the rows exist takes them to the scene graph, and the frame
    // that follows draws them.
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [run] {
        if (run->armed) run->synced = true;
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [run] {
        if (!run->synced || run->done.exchange(true)) return;
        const double ms = run->now();
        // The phases are read on the GUI thread, where they were written.
        QMetaObject::invokeMethod(qApp, [run, ms] {
            std::string phases;
            for (const auto& [name, value] : phasesOf(*run, ms))
                phases += " " + name + "=" + std::to_string(value);
            std::printf("kivo-measure content_ms=%.3f vmhwm_kb=%ld requests=%zu%s\n", ms, peakResidentKb(),
                        run->api.size(), phases.c_str());
            std::fflush(stdout);
            quitSoon(0);
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);

    QTimer::singleShot(60000, window, [run] {
        if (run->done) return;
        std::fprintf(stderr, "kivo-host: the assessment list did not draw within 60 s\n");
        quitSoon(4);
    });
}

}  // namespace kivo::tour

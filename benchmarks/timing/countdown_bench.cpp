// The exercise countdown against the design it replaces, a countdown refreshed by a 1 ms
// timer, measured side by side in one run:
//   BM_CountdownWakeups      timer wake-ups per second of countdown (goal: at most 2)
//   BM_CountdownScreenCpu    process CPU time of a 30 s countdown screen without video
#include "platform/timing/clock.h"
#include "platform/timing/countdown.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

using kivo::platform::Countdown;
using kivo::platform::SteadyClock;
using namespace std::chrono_literals;

namespace {

// What the screen binds to: the whole seconds, nothing finer.
class SecondsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 seconds READ seconds NOTIFY secondsChanged)
public:
    qint64 seconds() const { return seconds_; }
    void set(qint64 s) {
        if (s == seconds_) return;
        seconds_ = s;
        emit secondsChanged();
    }
signals:
    void secondsChanged();

private:
    qint64 seconds_ = -1;
};

// The earlier design: a 1 ms timer that publishes the remaining milliseconds on every
// refresh and the whole seconds when they change.
class TickCountdown : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 remainingMs READ remainingMs NOTIFY remainingMsChanged)
public:
    TickCountdown(std::chrono::milliseconds preset, SecondsModel& model) : preset_(preset), model_(model) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, &TickCountdown::refresh);
    }
    void start() {
        elapsed_.start();
        timer_.start();
    }
    qint64 remainingMs() const { return remaining_; }
    quint64 ticks() const { return ticks_; }
    bool finished() const { return finished_; }
    std::function<void()> onFinished;

signals:
    void remainingMsChanged();

private:
    void refresh() {
        ++ticks_;
        remaining_ = std::max<qint64>(0, preset_.count() - elapsed_.elapsed());
        emit remainingMsChanged();
        model_.set(remaining_ / 1000);
        if (remaining_ == 0) {
            timer_.stop();
            finished_ = true;
            if (onFinished) onFinished();
        }
    }
    std::chrono::milliseconds preset_;
    SecondsModel& model_;
    QTimer timer_;
    QElapsedTimer elapsed_;
    qint64 remaining_ = 0;
    quint64 ticks_ = 0;
    bool finished_ = false;
};

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Sleeps in the event loop until `done` holds; `wake` is what the code under measure calls
// when it may have changed. No polling, so nothing but the countdowns wakes the process.
struct Waiter {
    QEventLoop loop;
    std::function<bool()> done;
    void wake() {
        if (done && done()) loop.quit();
    }
    void run() {
        if (!done()) loop.exec();
    }
};

// Both countdowns of 5 s at once, each counting its own wake-ups.
void BM_CountdownWakeups(benchmark::State& state) {
    constexpr auto kPreset = 5000ms;
    double ours = 0, ref = 0;
    for (auto _ : state) {
        SteadyClock clock;
        SecondsModel oursModel, refModel;
        bool ended = false;
        Waiter waiter;
        Countdown countdown(clock, kPreset,
                            {.onSecond = [&](std::int64_t s) { oursModel.set(s); },
                             .onEnd = [&] {
                                 ended = true;
                                 waiter.wake();
                             }});
        TickCountdown tick(kPreset, refModel);
        tick.onFinished = [&] { waiter.wake(); };
        waiter.done = [&] { return ended && tick.finished(); };
        countdown.start();
        tick.start();
        waiter.run();
        const double seconds = std::chrono::duration<double>(kPreset).count();
        ours = double(countdown.wakeups()) / seconds;
        ref = double(tick.ticks()) / seconds;
        if (oursModel.seconds() != 0 || refModel.seconds() != 0) state.SkipWithError("did not reach 0");
    }
    state.counters["wakeups_per_s_count"] = ours;
    state.counters["wakeups_per_s_ref_count"] = ref;
    state.counters["wakeups_per_s_ratio"] = ref > 0 ? ours / ref : 0;
    state.counters["wakeups_per_s_goal_count"] = 2;  // at most 2 wake-ups a second
}
BENCHMARK(BM_CountdownWakeups)->Iterations(1)->Unit(benchmark::kMillisecond);

const char* kScreen = R"(
import QtQuick
import QtQuick.Window
Window {
    width: 390; height: 844; visible: true; color: "white"
    Text {
        anchors.centerIn: parent
        font.pixelSize: 45
        text: Math.floor(model.seconds / 60) + ":" + String(model.seconds % 60).padStart(2, "0")
    }
}
)";

// CPU time of a window showing a 30 s countdown, from start to 0.
double screenCpuMs(bool tickDesign) {
    SecondsModel model;
    model.set(30);
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("model"), &model);
    engine.loadData(kScreen);
    if (engine.rootObjects().isEmpty()) return -1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    {
        bool shown = false;
        Waiter first;
        first.done = [&] { return shown; };
        QObject::connect(window, &QQuickWindow::frameSwapped, &first.loop, [&] {
            shown = true;
            first.wake();
        });
        first.run();
    }

    SteadyClock clock;
    bool ended = false;
    Waiter waiter;
    waiter.done = [&] { return ended; };
    std::unique_ptr<Countdown> countdown;
    std::unique_ptr<TickCountdown> tick;
    const double before = processCpuMs();
    if (tickDesign) {
        tick = std::make_unique<TickCountdown>(30000ms, model);
        tick->onFinished = [&] {
            ended = true;
            waiter.wake();
        };
        tick->start();
    } else {
        countdown = std::make_unique<Countdown>(
            clock, 30000ms,
            Countdown::Handlers{.onSecond = [&](std::int64_t s) { model.set(s); },
                                .onEnd = [&] {
                                    ended = true;
                                    waiter.wake();
                                }});
        countdown->start();
    }
    waiter.run();
    return processCpuMs() - before;
}

void BM_CountdownScreenCpu(benchmark::State& state) {
    double ours = 0, ref = 0;
    for (auto _ : state) {
        ours = screenCpuMs(false);
        ref = screenCpuMs(true);
    }
    if (ours < 0 || ref < 0) {
        state.SkipWithError("the screen did not load");
        return;
    }
    state.counters["cpu_30s_ms"] = ours;
    state.counters["cpu_30s_ref_ms"] = ref;
    state.counters["cpu_30s_ratio"] = ref > 0 ? ours / ref : 0;
}
BENCHMARK(BM_CountdownScreenCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "countdown_bench.moc"

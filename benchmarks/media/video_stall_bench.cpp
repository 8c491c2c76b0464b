// BM_VideoOpenStall: the longest gap between two frames of a screen while it opens a video
// (the module's KivoVideoPlayer, with a loading shimmer and a moving bar driven from the GUI
// thread), from a media server that accepts the connection and never answers, against the
// same screen opening the cached file. Goal: no gap over 50 ms.
// BM_VideoLeaveSilent: leaving a screen whose video waits on such a server (the back button of
// an assessment page), from the leave to the first frame drawn without the player, against
// leaving the same screen playing the cached file. Goal: under 50 ms.
// Run under a display or xvfb-run (./kivo bench does). Counters follow tools/bench.sh.
#include "kivo_components/kivo_components.h"
#include "platform/media/media_backend.h"

#include "qt_test_helpers.h"
#include "silent_server.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

Q_IMPORT_QML_PLUGIN(KivoPlugin)

namespace {

constexpr int kRuns = 5;
constexpr auto kWatch = std::chrono::milliseconds(1500);

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString makeClip(const QString& dir) {
    const QString path = dir + "/clip.mp4";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=320x240:rate=25:duration=4", "-c:v", "libx264",
                            "-pix_fmt", "yuv420p", "-movflags", "+faststart", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 ? path : QString();
}

const char* kScreen = R"(
import QtQuick
import Kivo
Item {
    id: screen
    width: 390; height: 844
    property string url
    property string file
    property bool open: false
    Rectangle {
        width: 40; height: 8; color: "#F05449"; y: 800
        NumberAnimation on x { from: 0; to: 350; duration: 1000; loops: Animation.Infinite }
    }
    Loader {
        active: screen.open
        width: parent.width; height: 375
        sourceComponent: KivoVideoPlayer { url: screen.url; file: screen.file }
    }
}
)";

// Opens the video on a settled screen; the longest gap (ms) between frames from then on.
double longestGap(const QString& url, const QString& file) {
    QQuickView view;
    kivo::components::prepareEngine(*view.engine());
    view.resize(390, 844);
    view.setColor(Qt::white);
    QQmlComponent component(view.engine());
    component.setData(kScreen, QUrl(QStringLiteral("qrc:/kivo_bench/Screen.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return -1;
    }
    item->setProperty("url", url);
    item->setProperty("file", file);
    item->setParentItem(view.contentItem());

    std::mutex mutex;
    std::vector<long long> frames;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        std::lock_guard lock(mutex);
        frames.push_back(nowNs());
    }, Qt::DirectConnection);
    view.show();
    // Settled: a dozen frames drawn.
    if (!kivo::test::waitUntil([&] { std::lock_guard lock(mutex); return frames.size() >= 12; })) return -1;

    const long long opened = nowNs();
    item->setProperty("open", true);
    kivo::test::spin(kWatch);
    item->setProperty("open", false);
    kivo::test::spin(std::chrono::milliseconds(50));
    std::lock_guard lock(mutex);
    long long previous = opened, gap = 0;
    for (long long t : frames) {
        if (t < opened) continue;
        gap = std::max(gap, t - previous);
        previous = t;
    }
    root.reset();
    return double(gap) / 1e6;
}

// Opens the video, lets it wait `dwell`, then leaves the screen: the time (ms) from the leave
// to the first frame drawn after it.
double leaveTime(const QString& url, const QString& file, std::chrono::milliseconds dwell) {
    QQuickView view;
    kivo::components::prepareEngine(*view.engine());
    view.resize(390, 844);
    view.setColor(Qt::white);
    QQmlComponent component(view.engine());
    component.setData(kScreen, QUrl(QStringLiteral("qrc:/kivo_bench/Screen.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) return -1;
    item->setProperty("url", url);
    item->setProperty("file", file);
    item->setParentItem(view.contentItem());
    std::atomic<long long> lastFrame{0};
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { lastFrame = nowNs(); },
                     Qt::DirectConnection);
    view.show();
    if (!kivo::test::waitUntil([&] { return lastFrame.load() != 0; })) return -1;
    item->setProperty("open", true);
    kivo::test::spin(dwell);
    const long long left = nowNs();
    item->setProperty("open", false);
    if (!kivo::test::waitUntil([&] { return lastFrame.load() > left; }, std::chrono::seconds(10))) return -1;
    const double ms = double(lastFrame.load() - left) / 1e6;
    root.reset();
    return ms;
}

void BM_VideoLeaveSilent(benchmark::State& state) {
    QTemporaryDir dir;
    const QString clip = makeClip(dir.path());
    if (clip.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    if (leaveTime(QString(), clip, std::chrono::milliseconds(300)) < 0) {
        state.SkipWithError("the screen did not draw");
        return;
    }
    std::vector<double> silent, cached;
    for (auto _ : state) {
        {
            kivo::test::SilentServer server;
            silent.push_back(leaveTime(QString::fromStdString(server.url("/media/clip.mp4")), QString(),
                                       std::chrono::milliseconds(500)));
        }
        cached.push_back(leaveTime(QString(), clip, std::chrono::milliseconds(500)));
        state.SetIterationTime(silent.back() / 1e3);
    }
    state.counters["leave_ms"] = median(silent);
    state.counters["leave_ref_ms"] = median(cached);
    state.counters["leave_ratio"] = median(cached) > 0 ? median(silent) / median(cached) : 0;
    state.counters["leave_goal_ms"] = 50;
    state.SetLabel("reference: leaving the same screen playing the cached file");
}
BENCHMARK(BM_VideoLeaveSilent)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VideoOpenStall(benchmark::State& state) {
    QTemporaryDir dir;
    const QString clip = makeClip(dir.path());
    if (clip.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    // Warm-up: the first video of the process loads the media backend.
    if (longestGap(QString(), clip) < 0) {
        state.SkipWithError("the screen did not draw");
        return;
    }
    std::vector<double> silent, cached;
    for (auto _ : state) {
        {
            kivo::test::SilentServer server;  // holds the connection until the run ends
            silent.push_back(longestGap(QString::fromStdString(server.url("/media/clip.mp4")), QString()));
        }
        cached.push_back(longestGap(QString(), clip));
        state.SetIterationTime(silent.back() / 1e3);
    }
    state.counters["stall_ms"] = median(silent);
    state.counters["stall_ref_ms"] = median(cached);
    state.counters["stall_ratio"] = median(cached) > 0 ? median(silent) / median(cached) : 0;
    state.counters["stall_goal_ms"] = 50;
    if (!silent.empty()) {
        const auto [lo, hi] = std::minmax_element(silent.begin(), silent.end());
        state.counters["stall_lo_ms"] = *lo;
        state.counters["stall_hi_ms"] = *hi;
    }
    state.SetLabel("reference: the same screen opening the cached file");
}
BENCHMARK(BM_VideoOpenStall)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    kivo::platform::selectMediaBackend();
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

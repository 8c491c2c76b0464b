// The wait between two prescribed exercises (run under a display or xvfb-run):
//   BM_NextExerciseVideo  from the end of the "get ready" preview to the first frame of the
//                         next exercise's video: the exercise fetched from the demo backend on
//                         loopback, its cached file looked up, the player's exercise
//                         machinery made (ExercisePlayerModel: video controller, countdown,
//                         audio) and the video's first frame drawn. With the video fetched
//                         into the cache while the previous exercise played, vs without (it
//                         streams).
// Counters: next_video_ms (prefetched), next_video_ref_ms (streamed), next_video_ratio.
#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/exercise/exercise_screens.h"
#include "kivo_components/features/prescriptions/prescriptions_providers.h"
#include "kivo_components/keys/module_keys_manager.h"

#include "demo_backend/server.h"

#include "platform/media/media_backend.h"
#include "platform/media/video_player_controller.h"

#include "qt_test_helpers.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

using namespace kivo::components;
using kivo::platform::VideoPlayerController;

namespace {

constexpr std::int64_t kNextExercise = 202;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The holders and cache of one module run, with an empty cache.
struct Run {
    explicit Run(const std::string& baseUrl)
        : container({moduleKeysManagerProvider.overrideWithState(keys(baseUrl)),
                     mediaCacheDirectoryProvider.overrideWithValue(dir.path())}) {}
    static ModuleKeys keys(const std::string& baseUrl) {
        ModuleKeys k;
        k.apiKey = "demo-key";
        k.userId = "demo-user";
        k.apiBaseUrl = baseUrl;
        k.startingPage = "prescriptions";
        return k;
    }
    QTemporaryDir dir;
    kivo::state::Container container;
};

struct NextExercise {
    kivo::prescriptions::PrescribedExercise exercise;
    std::optional<QString> file;
};

QCoro::Task<NextExercise> nextExercise(kivo::state::Container& container, std::int64_t id) {
    NextExercise next;
    next.exercise = co_await container.future(getPrescribedExerciseProvider(id));
    const QString url = QString::fromStdString(next.exercise.exerciseVideo);
    next.file = co_await container.future(cachedFileProvider(url));
    co_return next;
}

// Milliseconds from the preview's end to the next video's first frame, or -1.
double previewEndToFirstFrame(Run& run) {
    const auto start = std::chrono::steady_clock::now();
    // Watched, as the player's pages watch them.
    auto exerciseWatch = run.container.watch(getPrescribedExerciseProvider(kNextExercise), [] {});
    const NextExercise next = kivo::test::await(nextExercise(run.container, kNextExercise));
    const QString url = QString::fromStdString(next.exercise.exerciseVideo);
    auto fileWatch = run.container.watch(cachedFileProvider(url), [] {});
    // What PrescriptionContent.qml makes.
    ExercisePlayerModel player;
    player.setKind(ExerciseKind::Prescription);
    player.setDurationSeconds(static_cast<int>(next.exercise.recommendedDuration));
    player.setNameAudioUrl(QString::fromStdString(next.exercise.exerciseAudioName));
    player.setFormTipAudioUrl(QString::fromStdString(next.exercise.exerciseAudioCue));
    player.setVideoUrl(url);
    player.setVideoFile(next.file.value_or(QString()));
    player.setContainer(&run.container);
    if (!player.session()) return -1;
    std::optional<std::chrono::steady_clock::time_point> end;
    QObject::connect(&player.session()->video(), &VideoPlayerController::firstFrameArrived,
                     [&end] { if (!end) end = std::chrono::steady_clock::now(); });
    if (!kivo::test::waitUntil([&] { return end.has_value(); }, std::chrono::seconds(15))) return -1;
    return std::chrono::duration<double, std::milli>(*end - start).count();
}

void BM_NextExerciseVideo(benchmark::State& state) {
    kivo::demo::ServerOptions options;
    options.mediaDir = KIVO_DEMO_MEDIA_DIR;
    kivo::demo::DemoServer backend(options);
    backend.start(0);
    const std::string baseUrl = backend.baseUrl();

    std::vector<double> prefetched, streamed;
    bool warmed = false;
    for (auto _ : state) {
        for (bool prefetch : {true, false}) {
            Run run(baseUrl);
            if (prefetch) {
                // What the player does while the previous exercise plays (not timed).
                auto cache = run.container.read(fileCacheProvider);
                const NextExercise next = kivo::test::await(nextExercise(run.container, kNextExercise));
                const QString url = QString::fromStdString(next.exercise.exerciseVideo);
                bool downloaded = false;
                QObject::connect(cache.get(), &kivo::platform::FileCache::downloaded,
                                 [&downloaded] { downloaded = true; });
                prefetchVideo(*cache, url.toStdString());
                if (!kivo::test::waitUntil([&] { return downloaded; })) {
                    state.SkipWithError("the prefetch did not finish");
                    return;
                }
                run.container.invalidate(cachedFileProvider(url));
                run.container.invalidate(getPrescribedExerciseProvider(kNextExercise));
            }
            if (!warmed) {  // the decoder libraries load once per process
                previewEndToFirstFrame(run);
                warmed = true;
                continue;
            }
            const double ms = previewEndToFirstFrame(run);
            if (ms < 0) {
                state.SkipWithError("no first frame");
                return;
            }
            (prefetch ? prefetched : streamed).push_back(ms);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    backend.stop();
    const double with = median(prefetched), without = median(streamed);
    state.counters["next_video_ms"] = with;
    state.counters["next_video_ref_ms"] = without;
    state.counters["next_video_ratio"] = without > 0 ? with / without : 0;
}
BENCHMARK(BM_NextExerciseVideo)->Iterations(11)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    kivo::platform::selectMediaBackend();
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// File cache and video start-up figures:
//   BM_LookupHit          one lookup (hit, with its last-used update) in an index of 10,000,
//                         against a plain SQLite query of the same row in the same file
//   BM_TimeToFirstFrame   first video frame from the cached file vs from a loopback stream
#include "platform/cache/file_cache.h"
#include "platform/media/media_backend.h"
#include "platform/media/video_player_controller.h"

#include "qt_test_helpers.h"
#include "test_server.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

using kivo::platform::FileCache;
using kivo::platform::VideoPlayerController;

namespace {

constexpr int kEntries = 10000;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QUrl entryUrl(int i) {
    return QUrl(QStringLiteral("https://cdn.example/videos/exercise-%1.mp4").arg(i));
}

// A plain prepared SELECT of an entry's row, on its own connection to the cache's index.
class PlainQuery {
public:
    explicit PlainQuery(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, "SELECT file, size FROM entries WHERE url = ?", -1, &select_, nullptr) !=
                SQLITE_OK)
            select_ = nullptr;
    }
    ~PlainQuery() {
        sqlite3_finalize(select_);
        sqlite3_close(db_);
    }
    bool ok() const { return select_ != nullptr; }
    bool find(const QByteArray& url) {
        sqlite3_reset(select_);
        sqlite3_bind_text(select_, 1, url.constData(), int(url.size()), SQLITE_TRANSIENT);
        const bool hit = sqlite3_step(select_) == SQLITE_ROW;
        if (hit) benchmark::DoNotOptimize(sqlite3_column_text(select_, 0));
        return hit;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
};

void BM_LookupHit(benchmark::State& state) {
    QTemporaryDir dir;
    // Filling skips fsync; the lookups measured are the same either way.
    FileCache cache(dir.path(), kivo::platform::FileCacheOptions{.syncToDisk = false});
    for (int i = 0; i < kEntries; ++i)
        if (!cache.store(entryUrl(i), QByteArray(64, char('a' + i % 26)))) {
            state.SkipWithError("could not fill the cache");
            return;
        }
    PlainQuery plain(dir.filePath(QStringLiteral("index.sqlite")));
    if (!plain.ok()) {
        state.SkipWithError("cannot query the cache's index");
        return;
    }
    constexpr int kBatch = 200;
    std::vector<double> lookups, queries;
    int i = 0;
    for (auto _ : state) {
        // The same rows both ways, alternating batches so that drift skews neither.
        const int first = i;
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < kBatch; ++k) {
            auto hit = cache.lookupNow(entryUrl((i++ * 7919) % kEntries));
            if (!hit) state.SkipWithError("miss");
            benchmark::DoNotOptimize(hit);
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int k = 0, j = first; k < kBatch; ++k)
            if (!plain.find(entryUrl((j++ * 7919) % kEntries).toEncoded()))
                state.SkipWithError("the plain query missed");
        auto t2 = std::chrono::steady_clock::now();
        lookups.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kBatch);
        queries.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / kBatch);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["lookup_us"] = median(lookups);
    state.counters["lookup_ref_us"] = median(queries);
    state.counters["lookup_ratio"] = median(queries) > 0 ? median(lookups) / median(queries) : 0;
    state.counters["entries"] = double(cache.entryCount());
    state.SetLabel("reference: a plain SQLite SELECT of the same row");
}
BENCHMARK(BM_LookupHit)->Iterations(25)->UseManualTime()->Unit(benchmark::kMicrosecond);

QString makeClip(const QString& dir) {
    const QString path = dir + "/clip.mp4";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=320x240:rate=25:duration=4", "-f", "lavfi", "-i",
                            "sine=frequency=440:duration=4", "-c:v", "libx264", "-pix_fmt",
                            "yuv420p", "-c:a", "aac", "-shortest", "-movflags", "+faststart",
                            path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 ? path : QString();
}

// Milliseconds from initialize() to the first frame, or -1.
double firstFrameMs(const QUrl& source) {
    auto c = VideoPlayerController::create(source);
    auto init = c->initialize();
    c->play();
    if (!kivo::test::waitUntil([&] { return c->timeToFirstFrame().has_value(); },
                               std::chrono::seconds(15)))
        return -1;
    kivo::test::await(std::move(init));
    return std::chrono::duration<double, std::milli>(*c->timeToFirstFrame()).count();
}

void BM_TimeToFirstFrame(benchmark::State& state) {
    QTemporaryDir dir;
    const QString clip = makeClip(dir.path());
    if (clip.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    QFile f(clip);
    f.open(QIODevice::ReadOnly);
    kivo::test::TestServer server;
    server.raw().set_keep_alive_max_count(1);
    server.getFixed("/clip.mp4", 200, f.readAll().toStdString(), "video/mp4");
    const QUrl streamed(QString::fromStdString(server.baseUrl() + "/clip.mp4"));

    // The cached file is the one the cache downloads from the same server.
    FileCache cache(dir.path() + "/cache");
    const auto cached = kivo::test::await(cache.download(streamed));
    if (!cached) {
        state.SkipWithError("download failed");
        return;
    }
    firstFrameMs(QUrl::fromLocalFile(*cached));  // warm the decoder libraries

    std::vector<double> fromFile, fromStream;
    for (auto _ : state) {
        fromFile.push_back(firstFrameMs(QUrl::fromLocalFile(*cached)));
        fromStream.push_back(firstFrameMs(streamed));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The cached file against the same clip streamed from loopback (tools/bench.sh naming).
    state.counters["first_frame_ms"] = median(fromFile);
    state.counters["first_frame_ref_ms"] = median(fromStream);
    state.counters["first_frame_ratio"] = median(fromStream) > 0 ? median(fromFile) / median(fromStream) : 0;
    state.SetLabel("reference: the same clip streamed from loopback");
}
BENCHMARK(BM_TimeToFirstFrame)->Iterations(15)->Unit(benchmark::kMillisecond);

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

// The media holders and the service behind them, against a real server and a real cache.
#include "kivo_components/common_widgets/media/media_views.h"
#include "media_fixture.h"

#include "platform/media/media_backend.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <QCoro/QCoroTimer>

using kivo::components::CachedVideoPlayerService;
using kivo::components::cachedFileProvider;
using kivo::components::VideoControllerPtr;
using kivo::components::VideoLoadError;
using kivo::components::videoPlayerNotifierProvider;
using kivo::components::videoPlayerRepositoryProvider;
using kivo::platform::VideoPlayerController;
using kivo::state::DisplayState;
using kivo::test::await;
using kivo::test::MediaTest;
using kivo::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// The media backend has to be chosen before the application object exists (every test of
// this executable then plays with it).
const QString kBackend = kivo::platform::selectMediaBackend();

namespace MediaView = kivo::components::MediaView;

// ---- the view rule that needs a player (the others: tests_nowindow/media_rules_test.cpp) ----

TEST(MediaRules, VideoWidgetView) {
    VideoPlayerController uninitialised(QUrl("http://127.0.0.1:1/x.mp4"));
    EXPECT_EQ(kivo::components::videoWidgetView(DisplayState::Loading, nullptr), MediaView::Loading);
    EXPECT_EQ(kivo::components::videoWidgetView(DisplayState::Error, nullptr), MediaView::Empty);
    EXPECT_EQ(kivo::components::videoWidgetView(DisplayState::Data, nullptr), MediaView::Empty);
    EXPECT_EQ(kivo::components::videoWidgetView(DisplayState::Data, &uninitialised), MediaView::Loading);
}

// ---- CachedVideoPlayerService -----------------------------------------------------------------

// QCoro's waitFor never returns from a task that throws: the failure is caught in here.
struct Outcome {
    VideoControllerPtr controller;
    std::optional<std::string> loadError;  // the text of a VideoLoadError
    std::optional<std::string> otherError;
};
QCoro::Task<Outcome> attempt(QCoro::Task<VideoControllerPtr> task) {
    Outcome out;
    try {
        out.controller = co_await task;
    } catch (const VideoLoadError& e) {
        out.loadError = e.what();
    } catch (const std::exception& e) {
        out.otherError = e.what();
    }
    co_return out;
}

class MediaService : public MediaTest {};

TEST_F(MediaService, UnusableUrlsFailWithTheOneMessage) {
    CachedVideoPlayerService service(container_.read(kivo::components::fileCacheProvider));
    for (const QString& bad : {QString(), QStringLiteral("not a url"), QStringLiteral("clips/a.mp4"),
                              QStringLiteral("http://")}) {
        const Outcome out = await(attempt(service.getControllerForVideo(bad)));
        EXPECT_FALSE(out.controller) << bad.toStdString();
        EXPECT_FALSE(out.otherError) << *out.otherError;
        EXPECT_EQ(out.loadError.value_or("none"), "Failed to load video") << bad.toStdString();
    }
    CachedVideoPlayerService noCache(nullptr);
    const Outcome out = await(attempt(noCache.getControllerForVideo(url("/media/clip.mp4"))));
    EXPECT_EQ(out.loadError.value_or("none"), "Failed to load video");
}

TEST_F(MediaService, StreamsAndDownloadsFirstThenPlaysTheFile) {
    auto service = container_.read(videoPlayerRepositoryProvider);
    const QString u = url("/media/clip.mp4");
    VideoControllerPtr first = await(attempt(service->getControllerForVideo(u))).controller;
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isLocalFile());
    EXPECT_EQ(first->source(), QUrl(u));
    EXPECT_EQ(first->status(), VideoPlayerController::Status::Uninitialized);  // returned as is
    EXPECT_TRUE(cache().isDownloading(QUrl(u)));
    ASSERT_TRUE(waitUntil([&] { return cached(u); }));

    VideoControllerPtr second = await(attempt(service->getControllerForVideo(u))).controller;
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isLocalFile());
    EXPECT_EQ(second->source(), QUrl::fromLocalFile(*cache().lookupNow(QUrl(u))));
    EXPECT_NE(first, second);  // a new controller every time
}

// ---- cachedFileProvider -----------------------------------------------------------------------

TEST_F(MediaService, CachedFileGivesNoneFirstAndWarmsTheCache) {
    const QString u = url("/media/clip1.mp4");
    std::optional<std::optional<QString>> seen;
    {
        auto sub = container_.watch(cachedFileProvider(u), [] {});
        ASSERT_TRUE(waitUntil([&] { return container_.read(cachedFileProvider(u)).hasData(); }));
        const auto v = container_.read(cachedFileProvider(u));
        EXPECT_FALSE(v.value().has_value());
        ASSERT_TRUE(waitUntil([&] { return cached(u); }));
        // The value stays what the first look gave while the holder is watched.
        EXPECT_FALSE(container_.read(cachedFileProvider(u)).value().has_value());
    }
    ASSERT_TRUE(waitUntil([&] { return !container_.exists(cachedFileProvider(u)); }));
    auto sub = container_.watch(cachedFileProvider(u), [] {});
    ASSERT_TRUE(waitUntil([&] { return container_.read(cachedFileProvider(u)).hasData(); }));
    const auto file = container_.read(cachedFileProvider(u)).value();
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file, *cache().lookupNow(QUrl(u)));
    EXPECT_EQ(requestsFor("/media/clip1.mp4"), 1u);
}

TEST_F(MediaService, CachedFileOfAFailedDownloadStaysNoneAndRetries) {
    const QString u = url("/media/missing.mp4");
    for (int round = 0; round < 2; ++round) {
        {
            auto sub = container_.watch(cachedFileProvider(u), [] {});
            ASSERT_TRUE(waitUntil([&] { return container_.read(cachedFileProvider(u)).hasData(); }));
            EXPECT_FALSE(container_.read(cachedFileProvider(u)).value().has_value());
            ASSERT_TRUE(waitUntil([&] { return !cache().isDownloading(QUrl(u)); }));
        }
        ASSERT_TRUE(waitUntil([&] { return !container_.exists(cachedFileProvider(u)); }));
    }
    EXPECT_FALSE(cached(u));
    EXPECT_EQ(requestsFor("/media/missing.mp4"), 2u);  // the next use tried again
}

// ---- videoPlayerNotifierProvider --------------------------------------------------------------

TEST_F(MediaService, NotifierGivesAnInitialisedLoopingMutedPlayingController) {
    const QString u = url("/media/clip2.mp4");
    auto sub = container_.watch(videoPlayerNotifierProvider(u), [] {});
    ASSERT_TRUE(waitUntil([&] { return !container_.read(videoPlayerNotifierProvider(u)).isLoading(); }));
    const auto v = container_.read(videoPlayerNotifierProvider(u));
    ASSERT_EQ(v.displayState(), DisplayState::Data) << v.errorMessage();
    const VideoControllerPtr c = v.value();
    EXPECT_TRUE(c->isInitialized());
    EXPECT_TRUE(c->isLooping());
    EXPECT_TRUE(c->isMuted());
    EXPECT_TRUE(waitUntil([&] { return c->isPlaying(); }));
    EXPECT_FALSE(c->isLocalFile());
}

TEST_F(MediaService, NotifierFailures) {
    struct Case {
        std::string path;          // "" for a URL that is no URL
        bool failedToLoad;         // the fixed text, or the controller's own
    };
    const Case cases[] = {{"", true}, {"/media/missing.mp4", false}, {"/media/garbage.mp4", false}};
    for (const auto& c : cases) {
        const QString u = c.path.empty() ? QStringLiteral("::not a url::") : url(c.path);
        auto sub = container_.watch(videoPlayerNotifierProvider(u), [] {});
        ASSERT_TRUE(waitUntil([&] { return !container_.read(videoPlayerNotifierProvider(u)).isLoading(); }, 25s));
        const auto v = container_.read(videoPlayerNotifierProvider(u));
        ASSERT_EQ(v.displayState(), DisplayState::Error) << c.path;
        if (c.failedToLoad) {
            EXPECT_EQ(v.errorMessage(), "Failed to load video");
        } else {
            EXPECT_FALSE(v.errorMessage().empty());
            EXPECT_NE(v.errorMessage(), "Failed to load video") << c.path;
        }
    }
}

// A service that answers late, with a controller for a local copy of the clip.
// Makes its controller once the test lets it (a fixed delay would race a loaded machine's
// event loop: the controller could come before the test has left).
struct LateService final : kivo::components::VideoPlayerService {
    QString file;
    std::shared_ptr<std::vector<QPointer<VideoPlayerController>>> made =
        std::make_shared<std::vector<QPointer<VideoPlayerController>>>();
    std::shared_ptr<bool> release = std::make_shared<bool>(false);
    QCoro::Task<VideoControllerPtr> getControllerForVideo(QString) override { return late(file, made, release); }
    static QCoro::Task<VideoControllerPtr> late(QString file,
                                                std::shared_ptr<std::vector<QPointer<VideoPlayerController>>> made,
                                                std::shared_ptr<bool> release) {
        while (!*release) co_await QCoro::sleepFor(5ms);
        VideoControllerPtr c = VideoPlayerController::forFile(file);
        made->push_back(c.get());
        co_return c;
    }
};

TEST(MediaNotifier, LeavingWhileTheControllerIsMadeLetsItGo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    {
        ASSERT_TRUE(kivo::test::MediaFiles::get().ok());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(kivo::test::MediaFiles::get().clip()));
    }
    auto service = std::make_shared<LateService>();
    service->file = path;
    kivo::state::Container container(
        {videoPlayerRepositoryProvider.overrideWithValue(
            std::shared_ptr<kivo::components::VideoPlayerService>(service))});
    const QString u = QStringLiteral("https://example.com/clip.mp4");
    {
        auto sub = container.watch(videoPlayerNotifierProvider(u), [] {});
        kivo::test::spin(50ms);
        EXPECT_TRUE(container.read(videoPlayerNotifierProvider(u)).isLoading());
    }
    ASSERT_TRUE(waitUntil([&] { return !container.exists(videoPlayerNotifierProvider(u)); }));
    *service->release = true;
    ASSERT_TRUE(waitUntil([&] { return service->made->size() == 1; }));
    // Nobody holds the late controller: it goes at once instead of playing unseen.
    EXPECT_TRUE(waitUntil([&] { return service->made->front().isNull(); }, 3s));
}

}  // namespace

#include "platform/media/media_backend.h"
#include "platform/media/video_player_controller.h"
#include "platform/services/application_state.h"

#include "qt_test_helpers.h"
#include "silent_server.h"
#include "test_server.h"
#include "test_cores.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using kivo::platform::VideoPlayerController;
using kivo::platform::VideoPlayerOptions;
using kivo::test::await;
using kivo::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// The backend has to be chosen before the application object exists.
const QString kBackend = kivo::platform::selectMediaBackend();

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr qint64 kDurationMs = 2000;

// A 2 s clip with a picture (25 a second) and a tone, and one of 10 pictures a second without
// sound, made with ffmpeg for this run only.
class Media {
public:
    static Media& get() {
        static Media media;
        return media;
    }
    bool ok() const { return ok_; }
    QString path() const { return dir_.filePath("clip.mp4"); }
    QString silentPath() const { return dir_.filePath("silent.mp4"); }
    QByteArray bytes(const QString& file = {}) const {
        QFile f(file.isEmpty() ? path() : file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    Media() {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                      QStringLiteral("testsrc=size=%1x%2:rate=25:duration=2").arg(kWidth).arg(kHeight),
                      "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v", "libx264",
                      "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-movflags",
                      "+faststart", path()});
        ok_ = ffmpeg.waitForFinished(kivo::test::scaledMs(60000)) && ffmpeg.exitCode() == 0 && QFile::exists(path());
        QProcess silent;
        silent.start("ffmpeg",
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                      QStringLiteral("testsrc=size=%1x%2:rate=10:duration=2").arg(kWidth).arg(kHeight),
                      "-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart", silentPath()});
        ok_ = ok_ && silent.waitForFinished(kivo::test::scaledMs(60000)) && silent.exitCode() == 0 && QFile::exists(silentPath());
    }
    QTemporaryDir dir_;
    bool ok_ = false;
};

class VideoPlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Media::get().ok()) << "ffmpeg could not make the test clip";
        const std::string body = Media::get().bytes().toStdString();
        server_.raw().set_keep_alive_max_count(1);
        // set_content answers Range requests, as a media server does.
        server_.getFixed("/media/clip.mp4", 200, body, "video/mp4");
        server_.getFixed("/media/silent.mp4", 200, Media::get().bytes(Media::get().silentPath()).toStdString(),
                         "video/mp4");
        server_.getFixed("/media/missing.mp4", 404, "no such video", "text/plain");
        server_.getFixed("/media/garbage.mp4", 200, std::string(40000, 'x'), "video/mp4");
    }

    QUrl url(const std::string& path) const {
        return QUrl(QString::fromStdString(server_.baseUrl() + path));
    }

    std::shared_ptr<VideoPlayerController> make(const std::string& which) {
        if (which == "file") return VideoPlayerController::forFile(Media::get().path());
        return VideoPlayerController::forNetwork(url("/media/clip.mp4"));
    }

    kivo::test::TestServer server_;
};

class SourceTest : public VideoPlayerControllerTest,
                   public ::testing::WithParamInterface<std::string> {};

TEST_P(SourceTest, InitialisesAndReportsDurationAndAspectRatio) {
    auto c = make(GetParam());
    EXPECT_EQ(c->status(), VideoPlayerController::Status::Uninitialized);
    EXPECT_EQ(c->isLocalFile(), GetParam() == "file");
    ASSERT_TRUE(await(c->initialize())) << c->errorString().toStdString();
    EXPECT_TRUE(c->isInitialized());
    EXPECT_TRUE(await(c->initialize()));  // a second call shares the outcome
    EXPECT_NEAR(c->duration(), kDurationMs, 150);

    c->play();
    ASSERT_TRUE(waitUntil([&] { return c->timeToFirstFrame().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return c->aspectRatio() > 0; }));
    EXPECT_NEAR(c->aspectRatio(), double(kWidth) / kHeight, 0.01);
    EXPECT_TRUE(waitUntil([&] { return c->position() > 200; }));
    EXPECT_TRUE(c->isPlaying());
}

TEST_P(SourceTest, LoopsSeeksAndMutes) {
    auto c = make(GetParam());
    ASSERT_TRUE(await(c->initialize())) << c->errorString().toStdString();
    c->setLooping(true);
    c->setVolume(0);
    c->play();
    EXPECT_TRUE(c->isLooping());
    EXPECT_TRUE(c->isMuted());
    EXPECT_EQ(c->volume(), 0.0);

    // Looping: the position passes the end and wraps round to the start, playing on.
    qint64 highest = 0;
    bool wrapped = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            const qint64 p = c->position();
            if (highest > kDurationMs - 600 && p < highest - 600) wrapped = true;
            highest = std::max(highest, p);
            return wrapped && p > 100;
        },
        8s))
        << "highest position " << highest;
    EXPECT_TRUE(c->isPlaying());
    EXPECT_FALSE(c->hasEnded());

    // Seeking while playing lands near the target.
    ASSERT_TRUE(waitUntil([&] { return c->position() < 800; }, 5s));
    c->seek(1200);
    ASSERT_TRUE(waitUntil([&] { return c->position() >= 1150; }, 3s)) << c->position();
    EXPECT_LT(c->position(), 1800);

    c->setVolume(1.5);  // clamped
    EXPECT_EQ(c->volume(), 1.0);
    EXPECT_FALSE(c->isMuted());

    c->pause();
    ASSERT_TRUE(waitUntil([&] { return !c->isPlaying(); }));
}

// A seek while the video plays (an exercise restarted from its start) plays on from the
// target: new pictures keep coming, with sound and without.
TEST_P(SourceTest, PlaysOnAfterASeekWhilePlaying) {
    for (const bool withSound : {true, false}) {
        SCOPED_TRACE(withSound ? "with sound" : "without sound");
        auto c = GetParam() == "file"
                     ? VideoPlayerController::forFile(withSound ? Media::get().path() : Media::get().silentPath())
                     : VideoPlayerController::forNetwork(url(withSound ? "/media/clip.mp4" : "/media/silent.mp4"));
        ASSERT_TRUE(await(c->initialize())) << c->errorString().toStdString();
        c->setLooping(true);
        c->setVolume(0);
        c->play();
        ASSERT_TRUE(waitUntil([&] { return c->position() >= 700 && c->position() < 1500; }, 8s)) << c->position();
        for (const qint64 target : {qint64(0), qint64(300)}) {
            SCOPED_TRACE(target);
            c->seek(target);
            QVideoSink sink;
            int frames = 0;
            QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& f) { frames += f.isValid(); });
            c->addVideoSink(&sink);
            // Half a second of pictures past the target (10 a second without sound).
            ASSERT_TRUE(waitUntil([&] { return frames >= 5 && c->position() >= target + 500; }, 5s))
                << frames << " frames, position " << c->position() << ", stalls woken " << c->stallRecoveries();
            EXPECT_TRUE(c->isPlaying());
        }
    }
}

// The state of a controller, for failure messages.
std::string describe(const VideoPlayerController& c) {
    return "position " + std::to_string(c.position()) + " of " + std::to_string(c.duration()) +
           " ms, media status " + std::to_string(int(c.mediaStatus())) + ", playing " +
           (c.isPlaying() ? "yes" : "no") + ", error \"" + c.errorString().toStdString() + "\", stalls woken " +
           std::to_string(c.stallRecoveries());
}

TEST_P(SourceTest, WithoutLoopingPlaybackStopsAtTheEnd) {
    auto c = make(GetParam());
    ASSERT_TRUE(await(c->initialize()));
    c->seek(1500);
    c->play();
    // The end of the media itself, not merely a player that stopped for another reason.
    ASSERT_TRUE(waitUntil([&] { return c->hasEnded(); }, 10s)) << describe(*c);
    EXPECT_EQ(c->mediaStatus(), QMediaPlayer::EndOfMedia) << describe(*c);
    EXPECT_FALSE(c->isPlaying()) << describe(*c);
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceTest, ::testing::Values("file", "stream"),
                         [](const auto& info) { return info.param; });

TEST_F(VideoPlayerControllerTest, AFailingSourceReportsFailureWithoutHanging) {
    const QUrl sources[] = {
        url("/media/missing.mp4"),
        url("/media/garbage.mp4"),
        QUrl("http://127.0.0.1:1/refused.mp4"),
        QUrl::fromLocalFile("/nonexistent/clip.mp4"),
        QUrl(),
    };
    for (const QUrl& source : sources) {
        auto c = VideoPlayerController::create(source, VideoPlayerOptions{.initializeTimeout = 8s});
        EXPECT_FALSE(await(c->initialize())) << source.toString().toStdString();
        EXPECT_EQ(c->status(), VideoPlayerController::Status::Failed);
        EXPECT_FALSE(c->errorString().isEmpty());
    }
}

TEST_F(VideoPlayerControllerTest, ForwardsFramesToEveryRegisteredSink) {
    auto c = make("file");
    QVideoSink first;
    auto second = std::make_unique<QVideoSink>();
    int firstFrames = 0;
    int secondFrames = 0;
    QObject::connect(&first, &QVideoSink::videoFrameChanged, [&] { ++firstFrames; });
    QObject::connect(second.get(), &QVideoSink::videoFrameChanged, [&] { ++secondFrames; });
    c->addVideoSink(&first);
    c->addVideoSink(second.get());
    c->addVideoSink(&first);  // registering twice is harmless
    EXPECT_EQ(c->videoSinkCount(), 2);

    ASSERT_TRUE(await(c->initialize()));
    c->play();
    ASSERT_TRUE(waitUntil([&] { return firstFrames > 3 && secondFrames > 3; }));
    EXPECT_EQ(first.videoFrame().size(), QSize(kWidth, kHeight));

    second.reset();  // a view that goes away
    EXPECT_EQ(c->videoSinkCount(), 1);
    const int before = firstFrames;
    ASSERT_TRUE(waitUntil([&] { return firstFrames > before + 3; }));

    // A sink added later gets the current picture at once, even while paused.
    c->pause();
    QVideoSink late;
    c->addVideoSink(&late);
    EXPECT_TRUE(late.videoFrame().isValid());
    c->removeVideoSink(&late);
    EXPECT_EQ(c->videoSinkCount(), 1);
}

TEST_F(VideoPlayerControllerTest, DestroyingAControllerDuringInitialisationWakesTheWaiter) {
    // A server that never answers keeps the initialisation pending.
    server_.get("/media/stall.mp4", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(1500ms);
        res.status = 503;
    });
    auto c = VideoPlayerController::create(url("/media/stall.mp4"));
    auto waiting = c->initialize();
    kivo::test::spin(100ms);
    c.reset();
    EXPECT_FALSE(await(std::move(waiting)));
}

TEST_F(VideoPlayerControllerTest, ASilentServerNeverHoldsUpTheEventLoopAndLetsGoAtOnce) {
    kivo::test::SilentServer silent;
    auto c = VideoPlayerController::create(QUrl(QString::fromStdString(silent.url("/media/clip.mp4"))),
                                           VideoPlayerOptions{.initializeTimeout = 60s});
    c->play();
    auto waiting = c->initialize();  // returns at once: the player thread opens the source
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    // The event loop keeps turning while the player waits for the server.
    ASSERT_TRUE(waitUntil([&] { return silent.connections() > 0 && ticks >= 10; }));
    EXPECT_EQ(c->status(), VideoPlayerController::Status::Initializing);
    EXPECT_EQ(c->position(), 0);
    // Leaving the screen: the controller goes without waiting for its player.
    c.reset();
    EXPECT_FALSE(await(std::move(waiting)));
    const int before = ticks;
    EXPECT_TRUE(waitUntil([&] { return ticks > before; }));
}

// The first players of a process open together, each on a thread of its own: what the media
// backend makes on first use (the audio device list) must exist before they start. (CTest
// runs each test in a process of its own, so these are the process's first players.)
TEST_F(VideoPlayerControllerTest, ThePlayersOfAFreshProcessOpenTogether) {
    std::vector<std::shared_ptr<VideoPlayerController>> players;
    std::vector<QCoro::Task<bool>> opening;
    for (int i = 0; i < 8; ++i) {
        players.push_back(VideoPlayerController::forFile(Media::get().path()));
        opening.push_back(players.back()->initialize());
    }
    for (std::size_t i = 0; i < opening.size(); ++i)
        EXPECT_TRUE(await(std::move(opening[i]))) << i << ": " << players[i]->errorString().toStdString();
    for (auto& p : players) p->play();
    EXPECT_TRUE(waitUntil([&] {
        return std::all_of(players.begin(), players.end(),
                           [](const auto& p) { return p->isPlaying() && p->position() > 100; });
    }));
}

TEST_F(VideoPlayerControllerTest, PlayBeforeInitialisationStartsOnceLoaded) {
    auto c = make("stream");
    c->play();  // a view asks for play at once, before the load finished
    ASSERT_TRUE(await(c->initialize()));
    EXPECT_TRUE(waitUntil([&] { return c->isPlaying() && c->position() > 100; }));
}

// The module's application state, not the application object, moves the player: the
// background pauses a playing video and coming back plays it again; a video paused by the
// user stays paused; background playback, when allowed, plays on.
TEST_F(VideoPlayerControllerTest, TheApplicationStatePausesAndResumesPlayback) {
    auto app = std::make_shared<kivo::platform::ApplicationState>();
    VideoPlayerOptions options;
    options.applicationState = app;
    auto c = VideoPlayerController::forFile(Media::get().path(), options);
    VideoPlayerOptions playOn = options;
    playOn.allowBackgroundPlayback = true;
    auto keeps = VideoPlayerController::forFile(Media::get().path(), playOn);
    auto userPaused = VideoPlayerController::forFile(Media::get().path(), options);
    for (auto* p : {&c, &keeps, &userPaused}) {
        ASSERT_TRUE(await((*p)->initialize())) << (*p)->errorString().toStdString();
        (*p)->setLooping(true);
        (*p)->play();
    }
    ASSERT_TRUE(waitUntil([&] { return c->position() > 100 && keeps->position() > 100 && userPaused->position() > 100; }));
    userPaused->pause();
    ASSERT_TRUE(waitUntil([&] { return !userPaused->isPlaying(); }));

    for (const auto away : {Qt::ApplicationSuspended, Qt::ApplicationHidden}) {
        app->setState(away);
        EXPECT_TRUE(waitUntil([&] { return !c->isPlaying(); })) << away;
        // Inactive (another window in front) is not the background: nothing resumes.
        app->setState(Qt::ApplicationInactive);
        const qint64 at = keeps->position();
        ASSERT_TRUE(waitUntil([&] { return keeps->position() > at + 200 || keeps->position() < at; }))
            << "background playback allowed: it plays on";
        EXPECT_FALSE(c->isPlaying()) << away;
        app->setState(Qt::ApplicationActive);
        const qint64 from = c->position();
        EXPECT_TRUE(waitUntil([&] { return c->isPlaying() && c->position() != from; })) << away;
        EXPECT_FALSE(userPaused->isPlaying()) << "paused by the user: coming back plays nothing";
    }
}

}  // namespace

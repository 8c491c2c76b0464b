// One real exercise: the real video controller, the audio player on QtAudioBackend with the
// module's synthesised cue assets. Without an audio device the items keep their time
// silently, so the playlist still advances item by item. The countdown runs on a manual
// clock that moves once the audio has got where the test expects: a cue takes over whatever
// plays, so on the steady clock a loaded machine (a tip not yet failed at second 4) would
// change the story the test tells.
#include "media_fixture.h"

#include "exercise/exercise_session.h"

#include "platform/media/media_backend.h"
#include "platform/services/keep_screen_on.h"
#include "platform/timing/manual_clock.h"

#include "media_bytes.h"
#include "process_use.h"
#include "qt_test_helpers.h"
#include "recording_services.h"
#include "request_gate.h"

#include <QFile>
#include <QDir>

#include <malloc.h>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace kivo;
using exercise::ExerciseMachine;
using exercise::ExerciseScreenKind;
using exercise::ExerciseSession;
using kivo::test::waitUntil;
using namespace std::chrono_literals;
using kivo::test::RecordingServices;

namespace {

const QString kBackend = platform::selectMediaBackend();

std::string assetBytes(const QString& name) {
    QFile f(QStringLiteral(":/Kivo/assets/audio/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

class ExerciseSessionTest : public test::MediaTest {};

}  // namespace

TEST_F(ExerciseSessionTest, PlaysAnExerciseWithTheRealPlayersAndAdvancesThePlaylist) {
    // A short spoken item for the name: it ends before the first cue.
    const std::string spokenName = assetBytes(QStringLiteral("audio-half-way.mp3"));
    ASSERT_FALSE(spokenName.empty()) << "the synthesised assets are missing";
    ASSERT_FALSE(assetBytes(QStringLiteral("audio-countdown.mp3")).empty());
    server_.getFixed("/audio/name\\.mp3", 200, spokenName, "audio/mpeg");
    server_.getFixed("/audio/tip\\.mp3", 404, "no such tip", "text/plain");
    QTemporaryDir videoDir;
    const QString videoFile = videoDir.filePath(QStringLiteral("clip.mp4"));
    {
        QFile f(videoFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(test::MediaFiles::get().clip()));
    }

    RecordingServices services;
    platform::ManualClock clock;
    auto keep = std::make_shared<platform::KeepScreenOn>(&services);
    bool ended = false;
    // D = 8: the half-way sound at second 4, the countdown sound at 3.
    ExerciseSession session(ExerciseSession::Options{
        .input = {ExerciseScreenKind::prescription, 8, url("/audio/name.mp3").toStdString(),
                  url("/audio/tip.mp3").toStdString()},
        .videoUrl = QUrl(url("/media/clip1.mp4")),
        .videoFile = videoFile,
        .settings = [this] { return container_.read(exercise::prescriptionAudioSettingsControllerProvider); },
        .services = &services,
        .keepScreenOn = keep,
        .audioResolver = exercise::cachedAudioResolver(container_.read(components::fileCacheProvider)),
        .onEnd = [&] { ended = true; },
        .clock = &clock,
    });
    std::vector<qint64> seconds;
    QObject::connect(&session, &ExerciseSession::secondsChanged, [&](qint64 s) { seconds.push_back(s); });
    std::vector<int> indexes;
    std::vector<int> failed;
    auto& audio = session.audio();
    QObject::connect(&audio, &platform::AudioPlayer::currentIndexChanged, [&](int i) { indexes.push_back(i); });
    QObject::connect(&audio, &platform::AudioPlayer::itemFailed, [&](int i, const QString&) { failed.push_back(i); });

    ASSERT_TRUE(waitUntil([&] { return session.videoState() != ExerciseSession::VideoState::loading; }, 20s));
    ASSERT_EQ(session.videoState(), ExerciseSession::VideoState::ready);
    EXPECT_TRUE(session.running());
    EXPECT_TRUE(session.video().isLooping());
    EXPECT_EQ(services.screenOn, std::vector<bool>{true});

    // The name, fetched into the file cache first, plays: its position moves.
    ASSERT_TRUE(waitUntil([&] { return audio.currentIndex() == 0 && audio.position() > 300; }, 10s));
    const qint64 early = audio.position();
    ASSERT_TRUE(waitUntil([&] { return audio.currentIndex() != 0 || audio.position() > early + 200; }));
    EXPECT_TRUE(cached(url("/audio/name.mp3")));

    // The missing tip is skipped before the first cue.
    ASSERT_TRUE(waitUntil([&] { return audio.isCompleted(); }, 10s));
    EXPECT_EQ(failed, std::vector<int>{1});

    // The half-way sound plays at second 4 (4.999 s left) and the countdown sound takes over
    // at 3.
    clock.advanceTo(3001ms);
    EXPECT_EQ(seconds, (std::vector<qint64>{7, 6, 5, 4}));
    ASSERT_TRUE(waitUntil([&] { return audio.currentIndex() == 2 && audio.position() > 300; }, 10s));
    clock.advanceTo(4001ms);
    ASSERT_TRUE(waitUntil([&] { return audio.currentIndex() == 3 && audio.position() > 300; }, 10s));
    EXPECT_FALSE(ended);
    clock.advanceTo(8000ms);
    ASSERT_TRUE(waitUntil([&] { return ended; }, 10s));
    EXPECT_EQ(seconds, (std::vector<qint64>{7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(services.screenOn, (std::vector<bool>{true, false}));
    EXPECT_TRUE(session.video().isPlaying()) << "the video keeps looping after the end";

    // The countdown sound is heard to its end, then the player is done.
    ASSERT_TRUE(waitUntil([&] { return audio.isCompleted(); }, 10s));
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3, 4}));
    const auto& items = session.machine().playlist().items();
    EXPECT_EQ(items, (std::vector<QUrl>{QUrl(url("/audio/name.mp3")), QUrl(url("/audio/tip.mp3")),
                                        ExerciseMachine::halfWaySoundUrl(),
                                        ExerciseMachine::countdownSoundUrl()}));
}

namespace {

// A session of a 30 s prescription for `videoUrl` (and its cached `file`, if any), with the
// module's file cache; the stream gives up after `streamTimeout`.
std::unique_ptr<ExerciseSession> lateVideoSession(test::MediaTest& t, platform::FileCache& cache,
                                                  RecordingServices& services, QUrl videoUrl,
                                                  std::optional<QString> file,
                                                  std::chrono::milliseconds streamTimeout) {
    (void)t;
    ExerciseSession::Options o;
    o.input = {ExerciseScreenKind::prescription, 30, "", ""};
    o.videoUrl = std::move(videoUrl);
    o.videoFile = std::move(file);
    o.settings = [] { return exercise::AudioSettings{false, false, false}; };
    o.services = &services;
    o.keepScreenOn = std::make_shared<platform::KeepScreenOn>(&services);
    o.videoOptions.initializeTimeout = streamTimeout;
    o.cache = std::shared_ptr<platform::FileCache>(&cache, [](platform::FileCache*) {});
    return std::make_unique<ExerciseSession>(std::move(o));
}

}  // namespace

// The video's server answers only after the stream has given up: the exercise keeps loading
// while the download waits, and plays the file as soon as it is whole.
TEST_F(ExerciseSessionTest, AVideoThatArrivesAfterTheStreamGaveUpIsPlayed) {
    test::RequestGate gate;
    const std::string clip = test::MediaFiles::get().clip();
    server_.get("/media/late\\.mp4", [&gate, clip](const httplib::Request&, httplib::Response& res) {
        gate.pass();
        res.set_content(clip, "video/mp4");
    });
    RecordingServices services;
    auto session = lateVideoSession(*this, cache(), services, QUrl(url("/media/late.mp4")), std::nullopt, 300ms);
    // The stream's own request and the cache's download both wait at the server.
    ASSERT_TRUE(waitUntil([&] { return gate.waiting() == 2; }, 10s)) << gate.waiting();
    ASSERT_TRUE(waitUntil([&] { return session->video().status() == platform::VideoPlayerController::Status::Failed; },
                          10s));
    EXPECT_EQ(session->videoState(), ExerciseSession::VideoState::loading);
    EXPECT_FALSE(session->running());

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return session->videoState() == ExerciseSession::VideoState::ready; }, 30s));
    EXPECT_TRUE(session->video().isLocalFile());
    EXPECT_GE(session->videoAttempts(), 2);
    EXPECT_TRUE(waitUntil([&] { return session->running(); }, 5s));
    EXPECT_TRUE(cached(url("/media/late.mp4")));
}

// Every way failed (the server was down): the video is failed until a retry finds it.
TEST_F(ExerciseSessionTest, AFailedVideoPlaysOnRetry) {
    auto healthy = std::make_shared<std::atomic<bool>>(false);
    const std::string clip = test::MediaFiles::get().clip();
    server_.get("/media/flaky\\.mp4", [healthy, clip](const httplib::Request&, httplib::Response& res) {
        if (*healthy) {
            res.set_content(clip, "video/mp4");
        } else {
            res.status = 503;
            res.set_content("<html>Service unavailable</html>", "text/html");
        }
    });
    RecordingServices services;
    auto session = lateVideoSession(*this, cache(), services, QUrl(url("/media/flaky.mp4")), std::nullopt, 5s);
    ASSERT_TRUE(waitUntil([&] { return session->videoState() == ExerciseSession::VideoState::failed; }, 20s));
    EXPECT_FALSE(session->running());
    session->machine().togglePlay();  // the machine alone cannot start a video that failed
    EXPECT_FALSE(session->running());

    *healthy = true;
    session->retryVideo();
    EXPECT_EQ(session->videoState(), ExerciseSession::VideoState::loading);
    ASSERT_TRUE(waitUntil([&] { return session->videoState() == ExerciseSession::VideoState::ready; }, 30s));
    EXPECT_TRUE(waitUntil([&] { return session->running(); }, 5s));
}

// A cached file the player cannot open (bytes that only look like an MP4) is dropped and
// fetched again; the fresh file plays.
TEST_F(ExerciseSessionTest, ACachedFileThatDoesNotPlayIsFetchedAgain) {
    const QUrl u(url("/media/clip7.mp4"));
    const auto broken = cache().store(u, QByteArray::fromStdString(test::asMedia(std::string(40000, 'x'))));
    ASSERT_TRUE(broken.has_value());
    RecordingServices services;
    auto session = lateVideoSession(*this, cache(), services, u, broken, 10s);
    ASSERT_TRUE(waitUntil([&] { return session->videoState() == ExerciseSession::VideoState::ready; }, 30s))
        << static_cast<int>(session->videoState());
    EXPECT_TRUE(session->video().isLocalFile());
    EXPECT_EQ(requestsFor("/media/clip7.mp4"), 1u);
    const auto fetched = cache().lookupNow(u);
    ASSERT_TRUE(fetched.has_value());
    EXPECT_EQ(QFileInfo(*fetched).size(), static_cast<qint64>(test::MediaFiles::get().clip().size()));
}

using test::processUse;
using test::playerThreads;
using test::ProcessUse;
constexpr long kResidentMarginKb = test::kSoakResidentMarginKb;

// A screen with video opened and left 200 times (its exercise made, its cached video
// playing, then gone): memory, threads and open files after the last round stay within a
// margin of what they were after the first rounds. Players that outlived their screens, a
// thread or a file per video, would show here. Each figure is taken once the players of the
// rounds before have shut down (their threads gone) and the allocator has handed back what
// is free (malloc_trim), so that it counts what is still held, not what is cached.
TEST_F(ExerciseSessionTest, OpeningAndLeavingAVideoScreen200TimesLeavesNothingBehind) {
    const auto videoFile = cache().store(QUrl(url("/media/clip1.mp4")), QByteArray::fromStdString(test::MediaFiles::get().clip()));
    ASSERT_TRUE(videoFile.has_value());
    RecordingServices services;
    const auto settled = [&] {
        EXPECT_TRUE(waitUntil([&] { return playerThreads() == 0; }, 30s)) << playerThreads() << " players still running";
        ::malloc_trim(0);
        return processUse();
    };
    const int kRounds = qEnvironmentVariableIntValue("KIVO_SOAK_ROUNDS") > 0 ? qEnvironmentVariableIntValue("KIVO_SOAK_ROUNDS") : 200;
    constexpr int kWarmUp = 20;
    ProcessUse first;
    for (int round = 1; round <= kRounds; ++round) {
        {
            auto session = lateVideoSession(*this, cache(), services, QUrl(url("/media/clip1.mp4")), videoFile, 10s);
            ASSERT_TRUE(waitUntil([&] { return session->videoState() == ExerciseSession::VideoState::ready; }, 20s))
                << "round " << round;
            ASSERT_TRUE(waitUntil([&] { return session->running(); }, 5s)) << "round " << round;
        }
        // The controllers go from the event loop, their player threads when they are free.
        if (round == kWarmUp) first = settled();
        if (qEnvironmentVariableIsSet("KIVO_SOAK_TRACE") && round % 50 == 0) {
            const ProcessUse now = settled();
            std::printf("round %d: %ld kB, %d threads, %d files\n", round, now.residentKb, now.threads, now.files);
        }
    }
    const ProcessUse last = settled();
    EXPECT_LE(last.threads, first.threads + 1) << "threads after round " << kWarmUp << ": " << first.threads;
    EXPECT_LE(last.files, first.files + 2) << "open files after round " << kWarmUp << ": " << first.files;
    EXPECT_LE(last.residentKb, first.residentKb + kResidentMarginKb)
        << "resident kB after round " << kWarmUp << ": " << first.residentKb;
    std::printf("soak: after round %d: %ld kB, %d threads, %d files; after round %d: %ld kB, %d threads, %d files\n",
                kWarmUp, first.residentKb, first.threads, first.files, kRounds, last.residentKb, last.threads,
                last.files);
}

// The cached file is replaced behind the player while it plays (another process, a clean-up):
// the exercise plays on from what it opened, and the cache no longer hands the changed file
// out, so the next opening fetches the video again.
TEST_F(ExerciseSessionTest, ACachedFileReplacedWhileItPlaysIsFetchedAgainNextTime) {
    const QUrl u(url("/media/clip8.mp4"));
    const auto path = cache().store(u, QByteArray::fromStdString(test::MediaFiles::get().clip()));
    ASSERT_TRUE(path.has_value());
    RecordingServices services;
    auto session = lateVideoSession(*this, cache(), services, u, path, 10s);
    ASSERT_TRUE(waitUntil([&] { return session->running(); }, 30s));
    {
        QFile f(*path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(test::asMedia(std::string(1000, 'r'))));
    }
    const qint64 seconds = session->seconds();
    ASSERT_TRUE(waitUntil([&] { return session->seconds() < seconds; }, 5s)) << "the countdown stopped";
    EXPECT_EQ(session->videoState(), ExerciseSession::VideoState::ready);
    EXPECT_FALSE(cache().lookupNow(u).has_value());
    session.reset();

    auto again = lateVideoSession(*this, cache(), services, u, std::nullopt, 10s);
    ASSERT_TRUE(waitUntil([&] { return again->videoState() == ExerciseSession::VideoState::ready; }, 30s));
    EXPECT_GE(requestsFor("/media/clip8.mp4"), 1u);  // streamed, and downloaded beside it
    EXPECT_TRUE(waitUntil([&] { return cached(url("/media/clip8.mp4")); }, 10s));
}

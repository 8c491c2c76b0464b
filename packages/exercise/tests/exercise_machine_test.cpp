// The exercise machine on a manual clock, with the real playlist player over a scripted
// backend (it sounds nothing and keeps each item's length on the same clock) and a fake
// video. Nothing waits in real time.
#include "exercise/audio_settings.h"
#include "exercise/exercise_machine.h"

#include "platform/media/audio_player.h"
#include "platform/media/scripted_audio_backend.h"
#include "platform/services/keep_screen_on.h"
#include "platform/timing/manual_clock.h"

#include "recording_services.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kivo::exercise;
using kivo::platform::AudioPlayer;
using kivo::platform::AudioSessionConfiguration;
using kivo::platform::KeepScreenOn;
using kivo::platform::ManualClock;
using kivo::platform::PlatformServices;
using kivo::platform::ScriptedAudioBackend;
using Kind = ScriptedAudioBackend::Entry::Kind;
using kivo::state::Container;
using namespace std::chrono_literals;
using kivo::test::RecordingServices;

namespace {

const std::string kName = "https://cdn.example/audio/lunge-name.mp3";
const std::string kTip = "https://cdn.example/audio/lunge-tip.mp3";
const QUrl kNameUrl(QString::fromStdString(kName));
const QUrl kTipUrl(QString::fromStdString(kTip));
const QUrl kHalfWay = ExerciseMachine::halfWaySoundUrl();
const QUrl kCountdown = ExerciseMachine::countdownSoundUrl();

class FakeVideo : public ExerciseVideo {
public:
    void play() override { calls.push_back("play"); }
    void pause() override { calls.push_back("pause"); }
    void seekToStart() override { calls.push_back("seek 0"); }
    std::vector<std::string> calls;
};

long long msOf(kivo::platform::MonotonicTime t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t).count();
}

// One exercise screen's machine with everything it talks to.
struct Exercise {
    explicit Exercise(ExerciseScreenKind kind, std::int64_t d, std::string name = kName,
                      std::string tip = kTip)
        : input{kind, d, std::move(name), std::move(tip)} {
        auto b = std::make_unique<ScriptedAudioBackend>(clock);
        backend = b.get();
        backend->setDuration(kNameUrl, 1200);
        backend->setDuration(kTipUrl, 1500);
        backend->setDuration(kHalfWay, 1700);
        backend->setDuration(kCountdown, 3600);
        audio = std::make_unique<AudioPlayer>(std::move(b));
    }

    AudioSettings settings() const {
        return input.kind == ExerciseScreenKind::prescription
                   ? container.read(prescriptionAudioSettingsControllerProvider)
                   : container.read(audioSettingsControllerProvider);
    }
    AudioSettingsToggles& toggles() {
        if (input.kind == ExerciseScreenKind::prescription)
            return container.read(prescriptionAudioSettingsControllerProvider.notifier());
        return container.read(audioSettingsControllerProvider.notifier());
    }

    ExerciseMachine& create() {
        machine = std::make_unique<ExerciseMachine>(
            input,
            ExerciseMachine::Dependencies{.clock = clock,
                                          .video = video,
                                          .audio = *audio,
                                          .settings = [this] { return settings(); },
                                          .services = &services,
                                          .keepScreenOn = keep},
            ExerciseMachine::Callbacks{
                .onEnd = [this] { endedAt.push_back(msOf(clock.now())); },
                .onSeconds = [this](std::int64_t s) { seconds.push_back(s); },
            });
        // Cue sounds appended, with the whole second the countdown was at.
        QObject::connect(machine->_playlist.get(), &kivo::platform::AudioPlaylist::appended,
                         [this](int i) {
                             const QUrl u = machine->_playlist->at(i);
                             if (u == kHalfWay || u == kCountdown)
                                 cues[machine->countdown().seconds()].push_back(u == kHalfWay ? "half-way" : "countdown");
                         });
        return *machine;
    }
    ExerciseMachine& start() {
        create().videoReady();
        return *machine;
    }
    std::vector<QUrl> playlist() const { return machine->_playlist->items(); }
    // The backend's log from `from` on, as kinds.
    std::vector<Kind> kindsSince(std::size_t from) const {
        std::vector<Kind> out;
        for (std::size_t i = from; i < backend->log().size(); ++i) out.push_back(backend->log()[i].kind);
        return out;
    }

    ExerciseInput input;
    ManualClock clock;
    mutable Container container;
    FakeVideo video;
    RecordingServices services;
    std::shared_ptr<KeepScreenOn> keep = std::make_shared<KeepScreenOn>(&services);
    ScriptedAudioBackend* backend = nullptr;
    std::unique_ptr<AudioPlayer> audio;
    std::unique_ptr<ExerciseMachine> machine;
    std::vector<std::int64_t> seconds;
    std::map<std::int64_t, std::vector<std::string>> cues;
    std::vector<long long> endedAt;
};

std::vector<std::int64_t> downFrom(std::int64_t first) {
    std::vector<std::int64_t> out;
    for (auto s = first; s >= 0; --s) out.push_back(s);
    return out;
}

}  // namespace

// The whole run of an exercise for each duration on both screens: the seconds the handler
// sees, the cue sounds started at each, and when the end handler runs.
TEST(ExerciseMachine, RunsTheCountdownAndCuesForEachDurationOnBothScreens) {
    using Cues = std::map<std::int64_t, std::vector<std::string>>;
    struct Case {
        ExerciseScreenKind kind;
        std::int64_t d;
        std::int64_t shownFirst;  // before the first refresh: D, or D + 1 on the workout screen
        std::vector<std::int64_t> seconds;
        Cues cues;
        long long endMs;
    };
    const auto P = ExerciseScreenKind::prescription;
    const auto W = ExerciseScreenKind::workout;
    const std::vector<Case> cases{
        {P, 10, 10, downFrom(9), {{5, {"half-way"}}, {3, {"countdown"}}}, 10000},
        {W, 10, 11, downFrom(10), {{5, {"half-way"}}, {3, {"countdown"}}}, 11000},
        {P, 3, 3, downFrom(2), {{1, {"half-way"}}}, 3000},  // never the countdown sound
        {W, 3, 4, downFrom(3), {{3, {"countdown"}}, {1, {"half-way"}}}, 4000},
        {P, 6, 6, downFrom(5), {{3, {"half-way", "countdown"}}}, 6000},
        {W, 6, 7, downFrom(6), {{3, {"half-way", "countdown"}}}, 7000},
        {P, 7, 7, downFrom(6), {{3, {"half-way", "countdown"}}}, 7000},
        {W, 7, 8, downFrom(7), {{3, {"half-way", "countdown"}}}, 8000},
        {P, 0, 0, {0}, {{0, {"half-way"}}}, 1},  // ends as soon as the video is ready
        {W, 0, 1, {0}, {{0, {"half-way"}}}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kind == P ? "prescription" : "workout") << " D=" << c.d);
        Exercise e(c.kind, c.d);
        e.start();
        EXPECT_EQ(e.machine->view().seconds, c.shownFirst);
        e.clock.advance(60s);
        EXPECT_EQ(e.seconds, c.seconds);
        EXPECT_EQ(e.cues, c.cues);
        EXPECT_EQ(e.endedAt, std::vector<long long>{c.endMs});
        EXPECT_FALSE(e.machine->view().running);
        if (c.cues.count(3) && c.cues.at(3).size() == 2) {
            // The countdown sound is the one heard to the end.
            const auto done = e.backend->finished();
            EXPECT_EQ(std::count(done.begin(), done.end(), kCountdown), 1);
            EXPECT_EQ(std::count(done.begin(), done.end(), kHalfWay), 0);
        }
        EXPECT_EQ(e.services.sessions, std::vector<AudioSessionConfiguration>{
                                           AudioSessionConfiguration::spokenAudio()});
    }
}

TEST(ExerciseMachine, PlaysTheNameThenTheTipAtTheStartAndCuesBehindThem) {
    Exercise e(ExerciseScreenKind::prescription, 10);
    e.start();
    e.clock.advance(60s);
    EXPECT_EQ(e.backend->finished(), (std::vector<QUrl>{kNameUrl, kTipUrl, kHalfWay, kCountdown}));
    EXPECT_EQ(e.playlist(), (std::vector<QUrl>{kNameUrl, kTipUrl, kHalfWay, kCountdown}));
    EXPECT_EQ(e.video.calls, (std::vector<std::string>{"play"}));
}

// The workout screen stops what is sounding before a cue; the prescription player jumps.
TEST(ExerciseMachine, OnlyTheWorkoutScreenStopsTheAudioBeforeACue) {
    for (auto kind : {ExerciseScreenKind::workout, ExerciseScreenKind::prescription}) {
        Exercise e(kind, 10);
        e.backend->setDuration(kTipUrl, 8000);  // still speaking at the half-way second
        e.start();
        // Just before the half-way second (5 s remaining).
        e.clock.advance(kind == ExerciseScreenKind::workout ? 4900ms : 3900ms);
        const auto before = e.backend->log().size();
        e.clock.advance(200ms);
        const auto kinds = e.kindsSince(before);
        ASSERT_FALSE(kinds.empty());
        if (kind == ExerciseScreenKind::workout)
            EXPECT_EQ(kinds.front(), Kind::pause);
        else
            EXPECT_EQ(kinds.front(), Kind::load);
        EXPECT_EQ(e.backend->current(), kHalfWay);
    }
}

TEST(ExerciseMachine, WithTimingCuesOffNoSoundIsAppended) {
    Exercise e(ExerciseScreenKind::workout, 10);
    e.toggles().setTimingCues();
    e.start();
    e.clock.advance(60s);
    EXPECT_TRUE(e.cues.empty());
    EXPECT_EQ(e.playlist(), (std::vector<QUrl>{kNameUrl, kTipUrl}));
    EXPECT_EQ(e.backend->finished(), (std::vector<QUrl>{kNameUrl, kTipUrl}));
    EXPECT_EQ(e.endedAt.size(), 1u);
}

TEST(ExerciseMachine, TimingCuesAreReadWhenEachCueIsDue) {
    Exercise e(ExerciseScreenKind::prescription, 10);
    e.start();
    e.clock.advance(5500ms);  // the half-way sound is in
    e.toggles().setTimingCues();
    e.clock.advance(60s);
    EXPECT_EQ(e.cues, (std::map<std::int64_t, std::vector<std::string>>{{5, {"half-way"}}}));
}

TEST(ExerciseMachine, WithNameAndTipsOffItStaysSilentUntilACue) {
    for (auto kind : {ExerciseScreenKind::prescription, ExerciseScreenKind::workout}) {
        Exercise e(kind, 10);
        e.toggles().setAudioName();
        e.toggles().setFormTips();
        e.start();
        EXPECT_TRUE(e.playlist().empty());
        e.clock.advance(3900ms);
        EXPECT_TRUE(e.backend->log().empty());
        e.clock.advance(60s);
        ASSERT_FALSE(e.backend->started().empty());
        EXPECT_EQ(e.backend->started().front(), kHalfWay);
        EXPECT_EQ(e.backend->log().front().at, std::chrono::milliseconds(
                                                    kind == ExerciseScreenKind::workout ? 5001 : 4001));
    }
}

// Turning "Form Tips" off in the sheet while the exercise plays, then confirming: the
// playlist is rebuilt with the name only and everything resumes where it was.
TEST(ExerciseMachine, ClosingTheSheetRebuildsThePlaylistAndResumes) {
    Exercise e(ExerciseScreenKind::prescription, 10);
    e.start();
    e.clock.advance(2500ms);  // into the tip
    e.machine->openAudioSettings();
    EXPECT_FALSE(e.machine->view().running);
    EXPECT_FALSE(e.backend->isSounding());
    EXPECT_EQ(e.video.calls.back(), "pause");
    e.toggles().setFormTips();
    e.clock.advance(40s);  // the sheet stays open a while
    EXPECT_EQ(e.machine->countdown().remainingMs(), 7500);

    const auto before = e.backend->log().size();
    e.machine->closeAudioSettings();
    EXPECT_EQ(e.playlist(), std::vector<QUrl>{kNameUrl});
    EXPECT_TRUE(e.machine->view().running);
    EXPECT_EQ(e.video.calls.back(), "play");
    e.clock.advance(1ms);
    EXPECT_EQ(e.backend->current(), kNameUrl);
    EXPECT_TRUE(e.backend->isSounding());
    EXPECT_EQ(e.kindsSince(before).front(), Kind::unload);
    e.clock.advance(60s);
    EXPECT_EQ(e.endedAt, std::vector<long long>{2500 + 40000 + 7500});
    EXPECT_EQ(e.playlist(), (std::vector<QUrl>{kNameUrl, kHalfWay, kCountdown}));
}

TEST(ExerciseMachine, WhileTheCueListShowsTheSheetNeitherPausesNorResumes) {
    Exercise e(ExerciseScreenKind::workout, 10);
    e.start();
    e.clock.advance(1000ms);
    e.machine->toggleCues();  // shows the list and stops the countdown alone
    EXPECT_TRUE(e.machine->view().showCues);
    EXPECT_FALSE(e.machine->view().running);
    EXPECT_TRUE(e.backend->isSounding());
    EXPECT_EQ(e.video.calls, std::vector<std::string>{"play"});
    e.machine->openAudioSettings();
    e.machine->closeAudioSettings();
    EXPECT_FALSE(e.machine->view().running);
    EXPECT_EQ(e.video.calls, std::vector<std::string>{"play"});
    EXPECT_EQ(e.playlist(), (std::vector<QUrl>{kNameUrl, kTipUrl}));
    e.machine->toggleCues();
    EXPECT_TRUE(e.machine->view().running);
    EXPECT_FALSE(e.machine->view().showCues);
}

// Restart after the half-way sound: name and tip only, the full duration again, and both
// cues again at their seconds.
TEST(ExerciseMachine, RestartRebuildsThePlaylistAndStartsTheFullDurationAgain) {
    Exercise e(ExerciseScreenKind::prescription, 10);
    e.start();
    e.clock.advance(6000ms);
    ASSERT_EQ(e.playlist(), (std::vector<QUrl>{kNameUrl, kTipUrl, kHalfWay}));
    e.seconds.clear();
    e.cues.clear();
    e.machine->_restartExercise();
    EXPECT_EQ(e.playlist(), (std::vector<QUrl>{kNameUrl, kTipUrl}));
    EXPECT_EQ(e.machine->view().seconds, 10);
    EXPECT_EQ(e.video.calls, (std::vector<std::string>{"play", "seek 0", "play"}));
    e.clock.advance(1ms);
    EXPECT_EQ(e.backend->current(), kNameUrl);
    e.clock.advance(60s);
    std::vector<std::int64_t> expected{10};  // the reset publishes the preset
    for (auto s : downFrom(9)) expected.push_back(s);
    EXPECT_EQ(e.seconds, expected);
    EXPECT_EQ(e.cues, (std::map<std::int64_t, std::vector<std::string>>{{5, {"half-way"}}, {3, {"countdown"}}}));
    EXPECT_EQ(e.endedAt, std::vector<long long>{16000});
}

TEST(ExerciseMachine, PauseStopsEverythingAndPlayContinuesWhereItStopped) {
    Exercise e(ExerciseScreenKind::workout, 10);
    e.start();
    e.clock.advance(700ms);
    e.machine->togglePlay();
    EXPECT_FALSE(e.machine->view().running);
    EXPECT_FALSE(e.backend->isSounding());
    e.clock.advance(10s);
    e.machine->togglePlay();
    e.clock.advance(1ms);
    EXPECT_EQ(e.backend->current(), kNameUrl);
    EXPECT_EQ(e.audio->position(), 701);
    EXPECT_EQ(e.video.calls, (std::vector<std::string>{"play", "pause", "play"}));
    e.clock.advance(60s);
    EXPECT_EQ(e.endedAt, std::vector<long long>{11000 + 10000});
}

// In the background only the audio stops; the countdown runs on and may end there.
TEST(ExerciseMachine, BackgroundStopsTheAudioAndTheCountdownEndsThere) {
    Exercise e(ExerciseScreenKind::workout, 10);
    e.start();
    e.clock.advance(2000ms);
    ASSERT_TRUE(e.backend->isSounding());
    for (auto s : {AppLifecycleState::inactive, AppLifecycleState::hidden, AppLifecycleState::detached,
                   AppLifecycleState::resumed}) {
        e.machine->didChangeAppLifecycleState(s);
        EXPECT_TRUE(e.backend->isSounding());
    }
    e.machine->didChangeAppLifecycleState(AppLifecycleState::paused);
    EXPECT_FALSE(e.backend->isSounding());
    EXPECT_TRUE(e.machine->view().running);
    EXPECT_EQ(e.video.calls, std::vector<std::string>{"play"}) << "the video pauses by itself";
    e.machine->didChangeAppLifecycleState(AppLifecycleState::resumed);
    EXPECT_FALSE(e.backend->isSounding()) << "coming back restarts nothing";
    e.clock.advance(60s);
    EXPECT_EQ(e.endedAt, std::vector<long long>{11000});
}

TEST(ExerciseMachine, AFailingCueIsSkippedAndTheRestCarriesOn) {
    Exercise e(ExerciseScreenKind::workout, 10, kName, "");  // no tip from the backend
    e.backend->failToLoad(kHalfWay);
    e.start();
    e.clock.advance(60s);
    EXPECT_EQ(e.backend->finished(), (std::vector<QUrl>{kNameUrl, kCountdown}));
    EXPECT_EQ(e.seconds, downFrom(10));
    EXPECT_EQ(e.endedAt, std::vector<long long>{11000});
}

TEST(ExerciseMachine, BeforeTheVideoIsReadyNoControlStartsAnything) {
    Exercise e(ExerciseScreenKind::prescription, 10);
    e.create();
    e.machine->togglePlay();
    e.machine->toggleCues();
    e.machine->_restartExercise();
    e.machine->openAudioSettings();
    e.machine->closeAudioSettings();
    e.clock.advance(60s);
    EXPECT_FALSE(e.machine->view().running);
    EXPECT_FALSE(e.machine->view().showCues);
    EXPECT_TRUE(e.seconds.empty());
    EXPECT_TRUE(e.backend->log().empty());
    EXPECT_EQ(std::count(e.video.calls.begin(), e.video.calls.end(), "play"), 0);
    EXPECT_TRUE(e.services.screenOn.empty());
}

// The screen stays on exactly while the countdown runs, whichever way it stops.
TEST(ExerciseMachine, KeepsTheScreenOnWhileTheCountdownRunsAndReleasesItOnEveryWayOut) {
    struct Way {
        const char* name;
        std::function<void(Exercise&)> leave;
        std::vector<bool> calls;
    };
    const std::vector<Way> ways{
        {"pause", [](Exercise& e) { e.machine->togglePlay(); }, {true, false}},
        {"info button", [](Exercise& e) { e.machine->toggleCues(); }, {true, false}},
        {"settings sheet", [](Exercise& e) { e.machine->openAudioSettings(); }, {true, false}},
        {"end", [](Exercise& e) { e.clock.advance(60s); }, {true, false}},
        {"restart, then leave",
         [](Exercise& e) {
             e.machine->_restartExercise();
             e.machine.reset();
         },
         {true, false, true, false}},
        {"screen leaves", [](Exercise& e) { e.machine.reset(); }, {true, false}},
        {"background, then leave",
         [](Exercise& e) {
             e.machine->didChangeAppLifecycleState(AppLifecycleState::paused);
             EXPECT_TRUE(e.keep->isOn());
             e.machine.reset();
         },
         {true, false}},
        {"module closes, then the screen goes",
         [](Exercise& e) {
             e.keep->releaseAll();
             e.machine.reset();
         },
         {true, false}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Exercise e(ExerciseScreenKind::prescription, 10);
        e.start();
        e.clock.advance(2s);
        EXPECT_TRUE(e.keep->isOn());
        way.leave(e);
        EXPECT_FALSE(e.keep->isOn());
        EXPECT_EQ(e.services.screenOn, way.calls);
    }
}

// Phones report the background as Suspended, some window systems as Hidden: both stop the
// audio, as the video controller pauses for both.
TEST(ExerciseMachine, QtApplicationStatesMapOntoTheLifecycle) {
    EXPECT_EQ(lifecycleStateFromQt(Qt::ApplicationActive), AppLifecycleState::resumed);
    EXPECT_EQ(lifecycleStateFromQt(Qt::ApplicationInactive), AppLifecycleState::inactive);
    EXPECT_EQ(lifecycleStateFromQt(Qt::ApplicationHidden), AppLifecycleState::paused);
    EXPECT_EQ(lifecycleStateFromQt(Qt::ApplicationSuspended), AppLifecycleState::paused);
}

// Durations from the wire are 64-bit and held within 0 ... a day before they become a
// countdown: no value is cut to 32 bits, wraps on the extra second, or ends at once.
TEST(ExerciseMachine, DurationsFromTheWireAreHeldWithinADay) {
    constexpr std::int64_t day = 24 * 60 * 60;
    const struct {
        std::int64_t wire;
        std::int64_t prescriptionMs;
        std::int64_t workoutMs;
    } cases[] = {
        {10, 10'000, 11'000},
        {0, 0, 1'000},
        {-5, 0, 1'000},
        {std::numeric_limits<std::int64_t>::min(), 0, 1'000},
        {day, day * 1000, (day + 1) * 1000},
        {day + 1, day * 1000, (day + 1) * 1000},
        {4294967303, day * 1000, (day + 1) * 1000},  // 7 once cut to 32 bits
        {2147483648, day * 1000, (day + 1) * 1000},  // negative once cut to 32 bits
        {(std::int64_t(1) << 53) + 1, day * 1000, (day + 1) * 1000},
        {std::numeric_limits<std::int64_t>::max(), day * 1000, (day + 1) * 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        EXPECT_EQ(countdownPreset({.kind = ExerciseScreenKind::prescription, .durationSeconds = c.wire}).count(),
                  c.prescriptionMs);
        EXPECT_EQ(countdownPreset({.kind = ExerciseScreenKind::workout, .durationSeconds = c.wire}).count(),
                  c.workoutMs);
    }
}

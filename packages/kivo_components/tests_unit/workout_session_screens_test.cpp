// The session overview's and the workout session's screen models without a window: the
// views, "Get Started" counting once per press, the video prefetch into a real file cache,
// the 6 s countdowns on a manual clock, the sounds, the leave dialog's outcomes, closing two
// steps back (or the module), keeping the screen awake, and leaving while a countdown runs.

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/features/workout/presentation/session_overview/session_overview_screen.h"
#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_controller.h"
#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_screens.h"
#include "kivo_components/services/application_state_provider.h"
#include "kivo_components/services/clock_provider.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/features/workout/presentation/workout_pregenerated/workout_pregenerated_views.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/services/keep_screen_on_provider.h"

#include "platform/timing/manual_clock.h"

#include "media_bytes.h"
#include "support/workout_holder_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace kivo::workout;
using namespace kivo::components;
using kivo::test::waitUntil;
using namespace std::chrono_literals;

namespace {

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list) out << QString::fromLatin1(n);
    return out;
}

struct RecordedSounds {
    std::vector<QString> played;
    int stopped = 0;
};

class FakeSound : public SessionSound {
public:
    FakeSound(std::shared_ptr<RecordedSounds> r, QUrl asset) : r_(std::move(r)), asset_(std::move(asset)) {}
    void play() override { r_->played.push_back(asset_.fileName()); }
    void stop() override { ++r_->stopped; }

private:
    std::shared_ptr<RecordedSounds> r_;
    QUrl asset_;
};

struct Screens {
    WorkoutBackend backend;
    kivo::platform::Navigator nav;
    int closes = 0;
    std::shared_ptr<kivo::platform::ManualClock> clock = std::make_shared<kivo::platform::ManualClock>();
    std::shared_ptr<RecordedSounds> sounds = std::make_shared<RecordedSounds>();
    std::shared_ptr<kivo::platform::KeepScreenOn> awake = std::make_shared<kivo::platform::KeepScreenOn>(nullptr);
    std::shared_ptr<kivo::platform::ApplicationState> appState = std::make_shared<kivo::platform::ApplicationState>();
    QTemporaryDir cacheDir;
    std::unique_ptr<kivo::state::Container> c;
    kivo::state::Subscription generation;

    explicit Screens(const Workout& workout, std::initializer_list<const char*> stack = {"session-builder",
                                                                                      "buildr-session-overview"}) {
        c = backend.container({
            navigatorProvider.overrideWithState(QPointer<kivo::platform::Navigator>(&nav)),
            closeModuleProvider.overrideWithValue(CloseModule{[this] { ++closes; }}),
            buildrSessionLoadingControllerProvider.overrideWithState(workout),
            clockProvider.overrideWithValue(std::shared_ptr<kivo::platform::Clock>(clock)),
            workoutSessionSoundsProvider.overrideWithValue(SessionSoundFactory(
                [s = sounds](const QUrl& asset) { return std::make_unique<FakeSound>(s, asset); })),
            keepScreenOnProvider.overrideWithValue(awake),
            mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path()),
            applicationStateProvider.overrideWithValue(appState),
        });
        generation = c->watch(buildrSessionLoadingControllerProvider, [] {});
        for (const char* name : stack) nav.push(namedRoute(QString::fromLatin1(name)));
    }
    WorkoutSessionState state() { return c->read(workoutSessionControllerProvider); }
};

// The session page and the screen it shows, as SessionExercisesPage.qml makes them.
struct Page {
    Screens& s;
    SessionExercisesModel page;
    std::unique_ptr<SessionCountdownModel> countdown;
    std::unique_ptr<WorkoutExerciseScreenModel> exercise;
    std::unique_ptr<WorkoutCompleteScreenModel> complete;
    int shownKey = -1;

    explicit Page(Screens& screens) : s(screens) {
        s.nav.push(sessionExercisesRoute());
        page.setContainer(s.c.get());
        QObject::connect(&page, &SessionExercisesModel::viewChanged, [this] { show(); });
        show();
    }
    void show() {
        if (page.view().screenKey == shownKey) return;
        shownKey = page.view().screenKey;
        countdown.reset();
        exercise.reset();
        complete.reset();
        const auto& v = page.view();
        if (v.screen == SessionScreen::Phase || v.screen == SessionScreen::ComingUp) {
            countdown = std::make_unique<SessionCountdownModel>();
            countdown->setKind(v.screen);
            countdown->setSeconds(v.screen == SessionScreen::Phase ? v.phase.seconds : v.comingUp.seconds);
            countdown->setContainer(s.c.get());
        } else if (v.screen == SessionScreen::Exercise) {
            exercise = std::make_unique<WorkoutExerciseScreenModel>();
            exercise->setContainer(s.c.get());
        } else if (v.screen == SessionScreen::Complete) {
            complete = std::make_unique<WorkoutCompleteScreenModel>();
            complete->setContainer(s.c.get());
        }
    }
    SessionScreen::Value screen() const { return page.view().screen; }
    // Waits for the next screen after `before`.
    bool nextScreen(int before) {
        return waitUntil([&] { return page.view().screenKey != before; }, 2s);
    }
    // Taps on (next, forward) through `screens` screens, each waited for.
    bool tapOn(int screens) {
        for (int i = 0; i < screens; ++i) {
            const int key = page.view().screenKey;
            if (countdown) countdown->next();
            if (exercise) exercise->forward();
            if (!nextScreen(key)) return false;
        }
        return true;
    }
};

const Workout kOne = [] {
    Workout w = workoutOf({{"main set", 1, {"squat"}}});
    w.workoutTemplateBody.workoutAreaOfBody = "lower  body";
    w.workoutTemplateBody.workoutModality = "Strength";
    return w;
}();

}  // namespace

TEST(SessionOverviewView, ShowsTheWorkoutBoxesAndBlocks) {
    Workout w = workoutOf({{"warm up", 1, {"a", "b", "c"}}, {"MAIN set", 4, {"d", "e"}}});
    w.workoutTemplateBody.workoutAreaOfBody = "lower  BODY";
    w.workoutTemplateBody.workoutName = "leg day";
    w.workoutTemplateBody.workoutModality = "Strength";
    const auto v = sessionOverviewView(w, 5);
    EXPECT_EQ(v.areaOfBody, "Lower Body");
    EXPECT_EQ(v.workoutName, "Leg Day");
    EXPECT_EQ(v.durationText, "20 minutes");
    EXPECT_EQ(v.exercisesText, "5 exercises");
    EXPECT_EQ(v.equipmentText, "None");
    ASSERT_EQ(v.blocks.size(), 2);
    const auto second = v.blocks[1];
    EXPECT_EQ(second.blockName, "MAIN set");
    ASSERT_EQ(second.exercises.size(), 2);
    EXPECT_EQ(second.exercises[1].title, "e");
    EXPECT_EQ(second.exercises[1].blockIndex, 1);

    w.workoutTemplateBody.requiredEquipmentLabels = {"Dumbbells", "Yoga Mat"};
    EXPECT_EQ(sessionOverviewView(w, 5).equipmentText, "Dumbbells\nYoga Mat");
}

// Durations from the wire in 64 bits, shown and played by one rule: minutes within 0 ... a
// day on every screen that shows them, an exercise's seconds within 0 ... a day.
TEST(WorkoutSessionViews, DurationsAreHeldWithinADay) {
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::int64_t minutes;
        const char* complete;
        const char* overview;
        const char* tile;
    } minutes[] = {
        {20, "20 min", "20 minutes", "20 min"},
        {min, "0 min", "0 minutes", "0 min"},
        {-1, "0 min", "0 minutes", "0 min"},
        {max, "1440 min", "1440 minutes", "1440 min"},
        {4294967303, "1440 min", "1440 minutes", "1440 min"},
    };
    for (const auto& c : minutes) {
        SCOPED_TRACE(c.minutes);
        Workout w = workoutOf({{"A", 1, {"a"}}});
        w.workoutTemplateBody.workoutDuration = c.minutes;
        const auto complete = completeScreenView(SessionComplete{5, w, 1});
        EXPECT_EQ(complete.rows[0].value, c.complete);
        EXPECT_EQ(sessionOverviewView(w, 1).durationText, c.overview);
        WorkoutTemplate t;
        t.duration = c.minutes;
        EXPECT_EQ(workoutTileView(t).durationText, c.tile);
    }
    const struct {
        std::int64_t wire;
        int played;
    } seconds[] = {{41, 41}, {-3, 0}, {max, 86400}, {(std::int64_t(1) << 53) + 1, 86400}, {4294967303, 86400}};
    for (const auto& c : seconds) {
        Workout w = workoutOf({{"A", 1, {"a"}}});
        WorkoutExercise e = exerciseNamed("a", c.wire);
        EXPECT_EQ(exerciseScreenView(ShowExercise{e, w, 0, 1, 1, "A"}).durationSeconds, c.played) << c.wire;
    }
}

TEST(SessionOverviewModel, GetStartedCountsOncePerPressAndOpensTheSession) {
    Screens s(kOne);
    SessionOverviewModel m;
    // The overview's route, as the navigator's view gives it.
    s.nav.entranceFinished(s.nav.topRouteId());
    m.setProperty("kivoRouteId", QVariant::fromValue(s.nav.topRouteId()));
    m.setContainer(s.c.get());
    ASSERT_TRUE(m.view().hasWorkout);
    EXPECT_EQ(m.view().exercisesText, "1 exercises");
    m.getStarted();
    m.getStarted();  // the session already covers the overview
    EXPECT_EQ(s.nav.routeNames(), names({"session-builder", "buildr-session-overview", "workout-session-screen"}));
    EXPECT_EQ(s.c->read(usageDataManagerProvider).workoutsStarted, 1);
    s.nav.pop();
    ASSERT_TRUE(waitUntil([&] { return s.nav.routeNames().size() == 2; }));
    m.getStarted();
    EXPECT_EQ(s.c->read(usageDataManagerProvider).workoutsStarted, 2);
    EXPECT_EQ(s.c->read(usageDataManagerProvider).workoutsCompleted, 0);
}

TEST(SessionOverviewModel, ExerciseInfoOpensAndClosesItsDialog) {
    Workout w = workoutOf({{"A", 1, {"x", "y"}}});
    w.workoutTemplateBody.workoutBlocks[0].workoutExercises[1].exerciseData.exerciseVideoUrl = "http://v/y.mp4";
    Screens s(w);
    SessionOverviewModel m;
    m.setContainer(s.c.get());
    m.openExerciseInfo(0, 1);
    EXPECT_EQ(m.info(), (ExerciseInfoView{true, "y", "http://v/y.mp4"}));
    m.openExerciseInfo(3, 0);  // no such exercise: nothing changes
    EXPECT_TRUE(m.info().open);
    m.closeExerciseInfo();
    EXPECT_FALSE(m.info().open);
    EXPECT_EQ(s.nav.routeNames().size(), 2);
}

TEST(SessionOverviewModel, PrefetchesEveryExerciseVideoIntoTheFileCache) {
    Workout w = workoutOf({{"A", 2, {"x", "y"}}, {"B", 1, {"x"}}});
    Screens s(w);
    const std::string base = s.backend.server.baseUrl();
    auto& blocks = w.workoutTemplateBody.workoutBlocks;
    blocks[0].workoutExercises[0].exerciseData.exerciseVideoUrl = base + "/media/x.mp4";
    blocks[0].workoutExercises[1].exerciseData.exerciseVideoUrl = base + "/media/y.mp4";
    blocks[1].workoutExercises[0].exerciseData.exerciseVideoUrl = base + "/media/x.mp4";
    s.backend.answer("/media/x.mp4", 200, kivo::test::asMedia(std::string(4096, 'x')));
    s.backend.answer("/media/y.mp4", 200, kivo::test::asMedia(std::string(2048, 'y')));
    s.c->read(buildrSessionLoadingControllerProvider.notifier()).setState(kivo::state::AsyncValue<Workout>::data(w));
    EXPECT_EQ(workoutVideoUrls(w), (QStringList{QString::fromStdString(base + "/media/x.mp4"),
                                                QString::fromStdString(base + "/media/y.mp4")}));

    SessionOverviewModel m;
    m.setContainer(s.c.get());
    auto cache = s.c->read(fileCacheProvider);
    ASSERT_TRUE(waitUntil([&] {
        return cache->lookupNow(QUrl(QString::fromStdString(base + "/media/x.mp4"))) &&
               cache->lookupNow(QUrl(QString::fromStdString(base + "/media/y.mp4")));
    }, 5s));
    int xRequests = 0;
    for (const auto& p : s.backend.paths()) xRequests += p == "/media/x.mp4";
    EXPECT_EQ(xRequests, 1);
}

TEST(WorkoutSessionScreens, OneExerciseSessionFromPhaseToCompletion) {
    Screens s(kOne);
    Page p(s);
    ASSERT_EQ(p.screen(), SessionScreen::Phase);
    EXPECT_EQ(p.page.view().phase.caption, "STARTING IN");
    EXPECT_EQ(p.page.view().phase.phaseText, "Phase 1 / 1");
    EXPECT_EQ(p.page.view().phase.blockName, "Main Set");
    EXPECT_EQ(p.countdown->timerText(), "0:06");
    EXPECT_EQ(s.sounds->played, std::vector<QString>{"audio-welcome.mp3"});
    EXPECT_TRUE(s.awake->isOn());

    // The display reads 0:05 right after the start; the end comes 6 s after the screen showed.
    s.clock->advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return p.countdown->timerText() == "0:05"; }));
    int key = p.page.view().screenKey;
    s.clock->advance(5998ms);
    kivo::test::spin(20ms);
    ASSERT_EQ(p.screen(), SessionScreen::Phase);
    s.clock->advance(1ms);
    ASSERT_TRUE(p.nextScreen(key));
    ASSERT_EQ(p.screen(), SessionScreen::ComingUp);
    EXPECT_EQ(p.page.view().comingUp.caption, "GET READY");
    EXPECT_EQ(p.page.view().comingUp.heading, "Next Exercise");

    key = p.page.view().screenKey;
    p.countdown->next();
    ASSERT_TRUE(p.nextScreen(key));
    ASSERT_EQ(p.screen(), SessionScreen::Exercise);
    EXPECT_EQ(p.page.view().exercise.moveText, "Last move");
    EXPECT_EQ(p.page.view().exercise.blockTitle, "MAIN SET");
    EXPECT_EQ(p.page.view().exercise.modality, "Strength");

    key = p.page.view().screenKey;
    p.exercise->timerEnded();
    p.exercise->forward();  // a second event before the screen goes: ignored
    ASSERT_TRUE(p.nextScreen(key));
    ASSERT_EQ(p.screen(), SessionScreen::Complete);
    EXPECT_EQ(s.c->read(usageDataManagerProvider).workoutsCompleted, 1);
    EXPECT_FALSE(s.awake->isOn());
    EXPECT_EQ(s.sounds->played, (std::vector<QString>{"audio-welcome.mp3", "audio-complete.mp3"}));
    const auto& rows = p.page.view().complete.rows;
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (SummaryRowView{"Time", "20 min", "assets/clock_icon.svg"}));
    EXPECT_EQ(rows[1], (SummaryRowView{"Exercises", "1", "assets/stat_icon.svg"}));
    EXPECT_EQ(rows[2], (SummaryRowView{"Body Area", "lower  body", "assets/icon_body.svg"}));
    EXPECT_EQ(rows[3], (SummaryRowView{"Focus", "Strength", "assets/type_icon.svg"}));

    p.complete->close();
    ASSERT_TRUE(waitUntil([&] { return s.nav.routeNames() == names({"session-builder"}); }));
    EXPECT_EQ(s.closes, 0);
}

TEST(WorkoutSessionScreens, ClosingTheCompletionWithTheOverviewFirstClosesTheModule) {
    Screens s(kOne, {"buildr-session-overview"});
    Page p(s);
    ASSERT_TRUE(p.tapOn(3));
    ASSERT_EQ(p.screen(), SessionScreen::Complete);
    p.complete->close();
    ASSERT_TRUE(waitUntil([&] { return s.closes == 1; }));
}

TEST(WorkoutSessionScreens, BackOnTheFirstComingUpShowsThePhaseWithItsSoundAgain) {
    Screens s(workoutOf({{"A", 1, {"x", "y"}}}));
    Page p(s);
    int key = p.page.view().screenKey;
    p.countdown->next();
    ASSERT_TRUE(p.nextScreen(key));
    ASSERT_EQ(p.screen(), SessionScreen::ComingUp);
    key = p.page.view().screenKey;
    p.countdown->back();
    ASSERT_TRUE(p.nextScreen(key));
    ASSERT_EQ(p.screen(), SessionScreen::Phase);
    EXPECT_EQ(p.countdown->timerText(), "0:06");
    EXPECT_TRUE(p.countdown->countdown()->isRunning());
    EXPECT_EQ(s.sounds->played, (std::vector<QString>{"audio-welcome.mp3", "audio-welcome.mp3"}));

    // The second coming-up screen says "TAKE A REST".
    for (const auto step : {0, 1, 2}) {
        (void)step;
        key = p.page.view().screenKey;
        if (p.countdown) p.countdown->next();
        if (p.exercise) p.exercise->forward();
        ASSERT_TRUE(p.nextScreen(key));
    }
    ASSERT_EQ(p.screen(), SessionScreen::ComingUp);
    EXPECT_EQ(p.page.view().comingUp.caption, "TAKE A REST");
}

TEST(WorkoutSessionScreens, BackOnTheFirstPhaseClosesTheSessionPage) {
    Screens s(kOne);
    Page p(s);
    p.countdown->back();
    ASSERT_TRUE(waitUntil([&] { return s.nav.routeNames() == names({"session-builder", "buildr-session-overview"}); }));
}

TEST(WorkoutSessionScreens, LeaveDialogOutcomes) {
    Screens s(workoutOf({{"A", 1, {"x", "y"}}}));
    Page p(s);
    for (int i = 0; i < 2; ++i) {
        const int key = p.page.view().screenKey;
        p.countdown->next();
        ASSERT_TRUE(p.nextScreen(key));
    }
    ASSERT_EQ(p.screen(), SessionScreen::Exercise);
    EXPECT_TRUE(p.page.view().exercise.firstExercise);
    EXPECT_EQ(p.page.view().exercise.moveText, "Move 1 of 2");

    p.exercise->back();
    EXPECT_TRUE(p.exercise->leaveDialogOpen());
    p.exercise->closeLeaveDialog();  // "Stay and Finish" or the dialog's close control
    EXPECT_FALSE(p.exercise->leaveDialogOpen());
    p.exercise->leave();  // not open: nothing
    EXPECT_EQ(s.nav.routeNames().size(), 3);

    p.exercise->back();
    p.exercise->leave();  // "Leave Anyway"
    ASSERT_TRUE(waitUntil([&] { return s.nav.routeNames() == names({"session-builder", "buildr-session-overview"}); }));
    EXPECT_EQ(s.c->read(usageDataManagerProvider).workoutsCompleted, 0);
}

TEST(WorkoutSessionScreens, VideoBoxFollowsTheScreenHeight) {
    EXPECT_EQ(exerciseVideoBoxSize(669), 200);
    EXPECT_EQ(exerciseVideoBoxSize(670), 375);
    EXPECT_EQ(exerciseVideoBoxSize(844), 375);
}

TEST(WorkoutSessionScreens, AnEmptyWorkoutShowsTheEmptyStateWithAWayBack) {
    Screens s(workoutOf({{"A", 0, {"x"}}, {"B", 2, {}}}));
    Page p(s);
    EXPECT_EQ(p.screen(), SessionScreen::Empty);
    EXPECT_FALSE(s.awake->isOn());
    p.page.goBack();
    p.page.goBack();
    EXPECT_EQ(s.nav.routeNames(), names({"session-builder", "buildr-session-overview"}));
}

TEST(WorkoutSessionScreens, LeavingWhileTheCountdownRunsChangesNothing) {
    Screens s(workoutOf({{"A", 1, {"x"}}}));
    auto page = std::make_unique<Page>(s);
    ASSERT_TRUE(page->countdown->countdown()->isRunning());
    page->countdown->next();  // posted, then the screen goes before it runs
    page.reset();
    s.clock->advance(10s);
    // The session holder goes with its page; a later event turn delivers nothing.
    ASSERT_TRUE(waitUntil([&] { return !s.c->exists(workoutSessionControllerProvider); }));
    EXPECT_EQ(s.nav.routeNames().back(), "workout-session-screen");
    EXPECT_EQ(s.c->read(usageDataManagerProvider).workoutsCompleted, 0);
}

// The module's application state going to the background stops the sound of the screen
// that plays one (the phase's welcome, the completion's sound) and does nothing else: no
// move, the countdown on. Another window in front, or coming back, stops nothing.
TEST(WorkoutSessionScreens, TheBackgroundStopsTheScreensSoundAndNothingElse) {
    Screens s(kOne);
    Page p(s);
    ASSERT_EQ(p.screen(), SessionScreen::Phase);
    ASSERT_EQ(s.sounds->played, std::vector<QString>{"audio-welcome.mp3"});
    const int key = p.page.view().screenKey;
    const struct {
        Qt::ApplicationState state;
        int stopped;
    } steps[] = {{Qt::ApplicationInactive, 0}, {Qt::ApplicationSuspended, 1}, {Qt::ApplicationActive, 1},
                 {Qt::ApplicationHidden, 2}, {Qt::ApplicationActive, 2}};
    for (const auto& step : steps) {
        s.appState->setState(step.state);
        EXPECT_EQ(s.sounds->stopped, step.stopped) << step.state;
    }
    s.clock->advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return p.countdown->timerText() == "0:05"; }));
    EXPECT_EQ(p.page.view().screenKey, key);
    EXPECT_EQ(s.sounds->played, std::vector<QString>{"audio-welcome.mp3"}) << "coming back plays nothing again";

    ASSERT_TRUE(p.tapOn(3));
    ASSERT_EQ(p.screen(), SessionScreen::Complete);
    ASSERT_EQ(s.sounds->played.back(), "audio-complete.mp3");
    s.appState->setState(Qt::ApplicationSuspended);
    EXPECT_EQ(s.sounds->stopped, 3);
}

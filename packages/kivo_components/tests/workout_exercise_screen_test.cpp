// The workout exercise screen's model with the real exercise player, without a window: it
// hands the player its exercise, and every move pauses the player before the session moves
// (forward, previous, back into the leave dialog); "Stay and Finish" plays on, and the
// player's own end moves the session.

#include "media_fixture.h"

#include "kivo_components/exercise_player/exercise_screens.h"
#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_loading_controller.h"
#include "kivo_components/features/workout/presentation/workout_exercise/session_services.h"
#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_screens.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/services/application_state_provider.h"
#include "kivo_components/services/clock_provider.h"
#include "kivo_components/routing/routes.h"

#include "platform/media/media_backend.h"
#include "platform/timing/manual_clock.h"

#include "support/workout_holder_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo::components;
using kivo::test::waitUntil;
using namespace std::chrono_literals;

namespace {

const QString kBackend = kivo::platform::selectMediaBackend();

class NoSound : public SessionSound {
public:
    void play() override {}
    void stop() override {}
};

class ExerciseScreen : public ::testing::Test {
protected:
    // A session of two exercises of `seconds` each, shown from its first exercise screen.
    void start(std::int64_t seconds) {
        ASSERT_TRUE(kivo::test::MediaFiles::get().ok());
        QFile clip(dir.filePath(QStringLiteral("clip.mp4")));
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
        clip.write(QByteArray::fromStdString(kivo::test::MediaFiles::get().clip()));
        clip.close();

        auto workout = kivo::workout::workoutOf({{"main set", 1, {"squat", "lunge"}}});
        for (auto& e : workout.workoutTemplateBody.workoutBlocks[0].workoutExercises) e.duration = seconds;
        container = backend.container({
            navigatorProvider.overrideWithValue(&nav),
            closeModuleProvider.overrideWithValue(CloseModule{}),
            buildrSessionLoadingControllerProvider.overrideWithState(workout),
            clockProvider.overrideWithValue(std::shared_ptr<kivo::platform::Clock>(clock)),
            workoutSessionSoundsProvider.overrideWithValue(
                SessionSoundFactory([](const QUrl&) { return std::make_unique<NoSound>(); })),
            mediaCacheDirectoryProvider.overrideWithValue(dir.filePath(QStringLiteral("cache"))),
            applicationStateProvider.overrideWithValue(appState),
        });
        generation = container->watch(buildrSessionLoadingControllerProvider, [] {});
        nav.push(sessionOverviewRoute());
        nav.push(sessionExercisesRoute());
        page.setContainer(container.get());
        toTheNextExercise();
    }
    // Taps "next" on the countdown screens until an exercise shows, and shows it.
    void toTheNextExercise() {
        while (page.view().screen == SessionScreen::Phase || page.view().screen == SessionScreen::ComingUp) {
            SessionCountdownModel countdown;
            countdown.setKind(page.view().screen);
            countdown.setContainer(container.get());
            const int key = page.view().screenKey;
            countdown.next();
            ASSERT_TRUE(waitUntil([&] { return page.view().screenKey != key; }));
        }
        ASSERT_EQ(page.view().screen, SessionScreen::Exercise);
        show();
    }
    // The exercise screen as its QML makes it: the model gets the exercise and the player.
    void show() {
        screen = std::make_unique<WorkoutExerciseScreenModel>();
        player = std::make_unique<ExercisePlayerModel>();
        auto exercise = page.view().exercise;
        if (!nameAudio.isEmpty()) exercise.nameAudioUrl = nameAudio;
        screen->setExercise(exercise);
        screen->setVideoFile(dir.filePath(QStringLiteral("clip.mp4")));
        screen->setPlayer(player.get());
        player->setContainer(container.get());
        screen->setContainer(container.get());
    }
    bool playing() {
        return waitUntil([&] { return player->view().playing; }, 15s);
    }
    bool moves(int key) {
        return waitUntil([&] { return page.view().screenKey != key; }, 15s);
    }

    QTemporaryDir dir;
    kivo::workout::WorkoutBackend backend;
    kivo::platform::Navigator nav;
    std::shared_ptr<kivo::platform::ManualClock> clock = std::make_shared<kivo::platform::ManualClock>();
    std::shared_ptr<kivo::platform::ApplicationState> appState = std::make_shared<kivo::platform::ApplicationState>();
    QString nameAudio;  // the exercise's spoken name, when a test wants one
    std::unique_ptr<kivo::state::Container> container;
    kivo::state::Subscription generation;
    SessionExercisesModel page;
    std::unique_ptr<ExercisePlayerModel> player;
    std::unique_ptr<WorkoutExerciseScreenModel> screen;
};

}  // namespace

TEST_F(ExerciseScreen, ThePlayerGetsTheExerciseAndEveryMovePausesItFirst) {
    start(30);
    EXPECT_EQ(player->kind(), ExerciseKind::Workout);
    EXPECT_EQ(player->durationSeconds(), 30);
    EXPECT_EQ(player->videoFile(), dir.filePath(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(playing());

    // Back: paused at once, the dialog opens; "Stay and Finish" plays on, nothing moved.
    const int first = page.view().screenKey;
    screen->back();
    EXPECT_FALSE(player->view().playing);
    EXPECT_TRUE(screen->leaveDialogOpen());
    screen->stay();
    EXPECT_FALSE(screen->leaveDialogOpen());
    EXPECT_TRUE(player->view().playing);
    EXPECT_EQ(page.view().screenKey, first);

    // Forward: paused before the session moves on.
    screen->forward();
    EXPECT_FALSE(player->view().playing);
    ASSERT_TRUE(moves(first));
    EXPECT_NE(page.view().screen, SessionScreen::Exercise);
}

TEST_F(ExerciseScreen, PreviousPausesThenGoesBackAndTheClosedDialogKeepsThePause) {
    start(30);
    ASSERT_TRUE(playing());
    screen->back();
    screen->closeLeaveDialog();  // the dialog's own close control
    EXPECT_FALSE(player->view().playing);
    player->resume();
    ASSERT_TRUE(playing());

    // On to the second exercise, whose double tap goes back to the first.
    int key = page.view().screenKey;
    screen->forward();
    ASSERT_TRUE(moves(key));
    toTheNextExercise();
    EXPECT_EQ(page.view().exercise.name, "lunge");
    ASSERT_TRUE(playing());
    key = page.view().screenKey;
    screen->previous();
    EXPECT_FALSE(player->view().playing);
    ASSERT_TRUE(moves(key));
}

TEST_F(ExerciseScreen, ThePlayersEndMovesTheSession) {
    start(1);
    const int key = page.view().screenKey;
    ASSERT_TRUE(moves(key));
    EXPECT_NE(page.view().screen, SessionScreen::Exercise);
}

// Going to the background (the module's application state): the spoken audio stops and the
// video pauses while the countdown runs on; coming back plays the video again and restarts
// no audio. Nothing moves the session.
TEST_F(ExerciseScreen, TheBackgroundStopsTheAudioAndPausesTheVideoWhileTheCountdownRunsOn) {
    nameAudio = QStringLiteral("qrc:/Kivo/assets/audio/audio-countdown.mp3");
    start(30);
    ASSERT_TRUE(playing());
    auto* session = player->session();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(waitUntil([&] { return session->audio().isPlaying() && session->video().isPlaying(); }, 15s));
    const int key = page.view().screenKey;

    appState->setState(Qt::ApplicationSuspended);
    EXPECT_FALSE(session->audio().isPlaying());
    EXPECT_TRUE(waitUntil([&] { return !session->video().isPlaying(); }));
    EXPECT_TRUE(player->view().playing) << "the countdown runs on in the background";
    const QString before = player->timerText();
    clock->advance(2s);
    EXPECT_TRUE(waitUntil([&] { return player->timerText() != before; }));

    appState->setState(Qt::ApplicationActive);
    EXPECT_TRUE(waitUntil([&] { return session->video().isPlaying(); }));
    EXPECT_FALSE(session->audio().isPlaying()) << "coming back restarts no audio";
    EXPECT_EQ(page.view().screenKey, key);
    EXPECT_EQ(page.view().screen, SessionScreen::Exercise);
}

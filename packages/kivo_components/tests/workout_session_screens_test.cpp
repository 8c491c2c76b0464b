// The session overview and the workout session's screens in a real window (run under
// xvfb-run): the overview's boxes and blocks, the exercise video dialog, then a
// one-exercise session from its phase screen to the completion, the countdowns driven by a
// manual clock, with a screenshot of each kind; and each screen left while its countdown
// runs and its video is still being fetched.

#include "process_use.h"
#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_loading_controller.h"
#include "kivo_components/features/workout/presentation/workout_exercise/session_services.h"
#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_controller.h"
#include "kivo_components/services/clock_provider.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "platform/timing/manual_clock.h"

#include "silent_server.h"

#include "support/workout_holder_fixture.h"
#include "support/quick_fixture.h"

#include <gtest/gtest.h>

#include <malloc.h>

using namespace kivo::components;
using kivo::test::waitUntil;
using namespace std::chrono_literals;

namespace {

class SilentSound : public SessionSound {
public:
    explicit SilentSound(int* plays) : plays_(plays) {}
    void play() override { ++*plays_; }
    void stop() override {}

private:
    int* plays_;
};

kivo::workout::Workout oneExercise() {
    auto w = kivo::workout::workoutOf({{"main set", 1, {"Goblet Squat"}}});
    auto& body = w.workoutTemplateBody;
    body.workoutAreaOfBody = "lower  body";
    body.workoutName = "leg day express";
    body.workoutModality = "Strength";
    body.workoutDescription = "A short lower body session.";
    body.requiredEquipmentLabels = {"Kettlebell"};
    body.workoutBlocks[0].workoutExercises[0].duration = 3;
    return w;
}

class SessionScreens : public ::testing::Test {
protected:
    void start(const kivo::workout::Workout& workout) {
        container = backend.container({
            navigatorProvider.overrideWithValue(&nav),
            closeModuleProvider.overrideWithValue(CloseModule{[this] { ++closes; }}),
            buildrSessionLoadingControllerProvider.overrideWithState(workout),
            clockProvider.overrideWithValue(std::shared_ptr<kivo::platform::Clock>(clock)),
            workoutSessionSoundsProvider.overrideWithValue(
                SessionSoundFactory([this](const QUrl&) { return std::make_unique<SilentSound>(&plays); })),
        });
        kivo::state::setContextContainer(f.engine().rootContext(), container.get());
        ASSERT_TRUE(f.loadQml(QStringLiteral("import Kivo\nNavigatorView { navigator: KivoShell.navigator }")))
            << f.errors().toStdString();
        nav.push(namedRoute(QStringLiteral("session-builder")));
        nav.push(sessionOverviewRoute());
        ASSERT_TRUE(slidIn(QStringLiteral("sessionDetailsPage")));
    }
    // The page has finished sliding in: taps land where its items are.
    bool slidIn(const QString& name) {
        return waitUntil([&] {
            auto* page = f.find(name);
            return page && page->isVisible() && page->width() > 0 && page->mapToScene(QPointF(0, 0)).x() == 0;
        }, 10s);
    }
    QQuickItem* shown(const QString& name) {
        QQuickItem* item = nullptr;
        waitUntil([&] {
            item = f.find(name);
            return item && item->isVisible() && item->width() > 0;
        }, 5s);
        return item;
    }
    void tap(const QString& name) {
        auto* item = shown(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        f.settle(250ms);
        f.tap(item);
    }
    QString textOf(const QString& name) {
        auto* item = shown(name);
        return item ? item->property("text").toString() : QString();
    }

    kivo::workout::WorkoutBackend backend;
    kivo::platform::Navigator nav;
    std::shared_ptr<kivo::platform::ManualClock> clock = std::make_shared<kivo::platform::ManualClock>();
    int plays = 0;
    std::unique_ptr<kivo::state::Container> container;
    kivo::test::QuickFixture f;
    int closes = 0;
};

}  // namespace

TEST_F(SessionScreens, OverviewThenAOneExerciseSessionToItsCompletion) {
    start(oneExercise());
    ASSERT_NE(shown(QStringLiteral("sessionDetailsPage")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("sessionDetailsArea"))->property("text").toString(), "Lower Body");
    EXPECT_EQ(textOf(QStringLiteral("sessionDetailsBlockName")), "main set");
    f.settle(700ms);
    f.grab(QStringLiteral("workout-session-overview"));

    tap(QStringLiteral("listItemExerciseInfo"));
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("sessionDetailsExerciseDialogName")) == "Goblet Squat"; }));
    f.settle(300ms);
    f.grab(QStringLiteral("workout-session-overview-video"));
    tap(QStringLiteral("kivoDialogClose"));
    // The dialog has faded out: its backdrop no longer takes the taps.
    ASSERT_TRUE(waitUntil([&] {
        auto* card = f.find(QStringLiteral("kivoDialogCard"));
        return !card || !card->isVisible();
    }, 5s));

    tap(QStringLiteral("sessionDetailsGetStarted"));
    ASSERT_TRUE(slidIn(QStringLiteral("sessionExercisesPage")));
    ASSERT_NE(shown(QStringLiteral("workoutSessionPhaseScreen")), nullptr);
    EXPECT_EQ(container->read(usageDataManagerProvider).workoutsStarted, 1);
    EXPECT_EQ(textOf(QStringLiteral("sessionPhaseNumber")), "Phase 1 / 1");
    EXPECT_EQ(textOf(QStringLiteral("sessionPhaseBlockName")), "Main Set");
    clock->advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("sessionCountdownText")) == "0:05"; }));
    EXPECT_EQ(plays, 1);
    f.settle(700ms);
    f.grab(QStringLiteral("workout-session-phase"));

    clock->advance(6s);
    ASSERT_NE(shown(QStringLiteral("workoutSessionComingUpScreen")), nullptr);
    EXPECT_EQ(textOf(QStringLiteral("sessionCountdownCaption")), "GET READY");
    EXPECT_EQ(textOf(QStringLiteral("sessionComingUpName")), "Goblet Squat");
    f.settle(700ms);
    f.grab(QStringLiteral("workout-session-coming-up"));

    tap(QStringLiteral("sessionComingUpNext"));
    ASSERT_NE(shown(QStringLiteral("workoutSessionExerciseContent")), nullptr);
    EXPECT_EQ(textOf(QStringLiteral("sessionExerciseBlock")), "MAIN SET");
    auto* move = shown(QStringLiteral("sessionExerciseMove"));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->property("label").toString(), "Last move");
    EXPECT_EQ(shown(QStringLiteral("sessionExerciseVideo"))->width(), 375);
    f.settle(300ms);
    f.grab(QStringLiteral("workout-session-exercise"));

    tap(QStringLiteral("sessionExerciseBack"));
    ASSERT_NE(shown(QStringLiteral("alertConfirm")), nullptr);
    EXPECT_EQ(textOf(QStringLiteral("alertContent")), "If you leave now, this session won't be saved.");
    f.settle(300ms);
    f.grab(QStringLiteral("workout-session-leave-dialog"));
    tap(QStringLiteral("alertConfirm"));
    ASSERT_TRUE(waitUntil([&] {
        auto* confirm = f.find(QStringLiteral("alertConfirm"));
        return !confirm || !confirm->isVisible();
    }));

    tap(QStringLiteral("videoPlayerControlsNext"));
    ASSERT_NE(shown(QStringLiteral("workoutSessionCompleteScreen")), nullptr);
    EXPECT_EQ(container->read(usageDataManagerProvider).workoutsCompleted, 1);
    EXPECT_EQ(plays, 2);
    EXPECT_EQ(textOf(QStringLiteral("sessionCompleteWorkoutName")), "Leg Day Express");
    f.settle(300ms);
    f.grab(QStringLiteral("workout-session-complete"));

    tap(QStringLiteral("sessionCompleteClose"));
    ASSERT_TRUE(waitUntil([&] { return nav.routeNames() == QStringList{"session-builder"}; }))
        << nav.routeNames().join(',').toStdString();
    EXPECT_EQ(closes, 0);
}

// The information boxes take the theme's own colour for them; without it, the colour of the
// overview's other cards (the sessions' item background, else white).
TEST_F(SessionScreens, OverviewBoxesTakeTheirColourOrTheOtherCardsOne) {
    start(oneExercise());
    const struct {
        const char* name;
        QVariantMap colors;
        QColor box;
    } table[] = {
        {"no colours", {}, QColor(Qt::white)},
        {"items' background", {{"sessions_items_background", "#FFFDEBD3"}}, QColor("#FDEBD3")},
        {"both", {{"sessions_items_background", "#FFFDEBD3"}, {"session_preview_info_box_background", "#FF123456"}},
         QColor("#123456")},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        f.theme().applyHostTheme(row.colors, QVariant());
        for (const char* name : {"duration", "exercises", "modality", "equipment"}) {
            QQuickItem* box = shown(QStringLiteral("sessionDetailsBox-%1").arg(QLatin1String(name)));
            ASSERT_NE(box, nullptr) << name;
            EXPECT_EQ(box->property("color").value<QColor>(), row.box) << name;
        }
    }
}

// On a 390 by 844 screen the exercise's bands follow the app bar without overlapping it and
// the transport controls end inside the window: pause is reached without scrolling.
TEST_F(SessionScreens, TheExerciseScreenKeepsItsControlsWithinTheWindow) {
    start(oneExercise());
    tap(QStringLiteral("sessionDetailsGetStarted"));
    ASSERT_TRUE(slidIn(QStringLiteral("sessionExercisesPage")));
    tap(QStringLiteral("sessionPhaseNext"));
    tap(QStringLiteral("sessionComingUpNext"));
    ASSERT_NE(shown(QStringLiteral("workoutSessionExerciseContent")), nullptr);
    QQuickItem* controls = shown(QStringLiteral("sessionExerciseControls"));
    QQuickItem* play = shown(QStringLiteral("videoPlayerControlsPlay"));
    QQuickItem* band = shown(QStringLiteral("sessionExerciseNameBand"));
    QQuickItem* sound = shown(QStringLiteral("exerciseSoundButton"));
    QQuickItem* info = shown(QStringLiteral("exerciseInfoButton"));
    QQuickItem* video = shown(QStringLiteral("sessionExerciseVideo"));
    ASSERT_TRUE(controls && play && band && sound && info && video);
    ASSERT_TRUE(f.waitSteady(controls));
    EXPECT_EQ(f.view().size(), QSize(390, 844));
    EXPECT_EQ(video->height(), 375);  // the Part's large box on a screen 670 or more high
    EXPECT_LE(f.sceneRect(controls).bottom(), 844);
    EXPECT_EQ(f.visibleRect(play), f.sceneRect(play));
    EXPECT_GE(f.sceneRect(band).top(), std::max(f.sceneRect(sound).bottom(), f.sceneRect(info).bottom()));
    f.grab(QStringLiteral("workout-session-exercise-fits"));
}

TEST_F(SessionScreens, AnEmptySessionShowsItsWayBack) {
    start(kivo::workout::workoutOf({{"A", 0, {"x"}}}));
    tap(QStringLiteral("sessionDetailsGetStarted"));
    ASSERT_TRUE(slidIn(QStringLiteral("sessionExercisesPage")));
    ASSERT_NE(shown(QStringLiteral("workoutSessionEmptyText")), nullptr);
    f.grab(QStringLiteral("workout-session-empty"));
    tap(QStringLiteral("workoutSessionEmptyBack"));
    ASSERT_TRUE(waitUntil([&] { return nav.routeNames().size() == 2; }));
}

// Each way out of a running screen: its countdown, sound and video (from a server that never
// answers) are still at work when it goes. The overview stays, nothing is recorded, and
// running the clock far past every countdown afterwards reaches nothing that is gone.
TEST_F(SessionScreens, LeavingEachScreenWhileItRunsReturnsToTheOverview) {
    kivo::test::SilentServer stalled;
    auto w = kivo::workout::workoutOf({{"main set", 1, {"Goblet Squat", "Wall Sit"}}});
    for (auto& e : w.workoutTemplateBody.workoutBlocks[0].workoutExercises) {
        e.exerciseData.exerciseVideoUrl = stalled.url("/video/" + e.exerciseData.name + ".mp4");
        e.exerciseData.exerciseAudioNameUrl = stalled.url("/audio/name.mp3");
    }
    start(w);
    const QStringList overview{"session-builder", "buildr-session-overview"};
    auto startSession = [&] {
        tap(QStringLiteral("sessionDetailsGetStarted"));
        return slidIn(QStringLiteral("sessionExercisesPage"));
    };
    // The page is gone and has dropped its session.
    auto backOnOverview = [&] {
        return waitUntil([&] {
            return nav.routeNames() == overview && !f.find(QStringLiteral("sessionExercisesPage")) &&
                   !container->exists(workoutSessionControllerProvider);
        });
    };

    // The phase screen's back arrow, while it counts down and greets.
    ASSERT_TRUE(startSession());
    ASSERT_NE(shown(QStringLiteral("workoutSessionPhaseScreen")), nullptr);
    tap(QStringLiteral("sessionPhaseBack"));
    ASSERT_TRUE(backOnOverview()) << nav.routeNames().join(',').toStdString();

    // The coming-up screen, its video request held by the server, closed from outside.
    ASSERT_TRUE(slidIn(QStringLiteral("sessionDetailsPage")));
    ASSERT_TRUE(startSession());
    tap(QStringLiteral("sessionPhaseNext"));
    ASSERT_NE(shown(QStringLiteral("workoutSessionComingUpScreen")), nullptr);
    ASSERT_TRUE(waitUntil([&] { return stalled.connections() > 0; }));
    nav.pop();
    ASSERT_TRUE(backOnOverview()) << nav.routeNames().join(',').toStdString();

    // The exercise screen, its video never ready, left with "Leave Anyway".
    ASSERT_TRUE(slidIn(QStringLiteral("sessionDetailsPage")));
    ASSERT_TRUE(startSession());
    tap(QStringLiteral("sessionPhaseNext"));
    tap(QStringLiteral("sessionComingUpNext"));
    ASSERT_NE(shown(QStringLiteral("workoutSessionExerciseContent")), nullptr);
    tap(QStringLiteral("sessionExerciseBack"));
    tap(QStringLiteral("alertCancel"));
    ASSERT_TRUE(backOnOverview()) << nav.routeNames().join(',').toStdString();

    clock->advance(60s);
    // A later turn of the event loop: the overview's own info dialog still opens.
    tap(QStringLiteral("listItemExerciseInfo"));
    ASSERT_TRUE(waitUntil([&] { return textOf(QStringLiteral("sessionDetailsExerciseDialogName")) == "Goblet Squat"; }));
    EXPECT_EQ(nav.routeNames(), overview);
    EXPECT_EQ(container->read(usageDataManagerProvider).workoutsStarted, 3);
    EXPECT_EQ(container->read(usageDataManagerProvider).workoutsCompleted, 0);
    EXPECT_EQ(closes, 0);
}

// A block name from the wire of 100 000 characters, in either direction of text, stays inside
// its box on the overview, the phase screen and the exercise header.
struct LongNameCase {
    const char* name;
    QString blockName;
};
void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.name << " (" << c.blockName.size() << " characters)"; }

class SessionScreensLongName : public SessionScreens, public ::testing::WithParamInterface<LongNameCase> {};

TEST_P(SessionScreensLongName, StaysInsideEveryScreen) {
    auto w = oneExercise();
    w.workoutTemplateBody.workoutBlocks[0].blockName = GetParam().blockName.toStdString();
    start(w);
    const auto inside = [&](const QString& objectName) {
        auto* item = shown(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        const QRectF box = f.sceneRect(item);
        EXPECT_GE(box.left(), 0) << objectName.toStdString();
        EXPECT_LE(box.right(), f.view().width()) << objectName.toStdString();
        EXPECT_LE(item->property("contentWidth").toDouble(), item->width() + 0.5) << objectName.toStdString();
        EXPECT_LT(box.height(), f.view().height()) << objectName.toStdString();
    };
    inside(QStringLiteral("sessionDetailsBlockName"));
    tap(QStringLiteral("sessionDetailsGetStarted"));
    ASSERT_TRUE(slidIn(QStringLiteral("sessionExercisesPage")));
    inside(QStringLiteral("sessionPhaseBlockName"));
    clock->advance(1ms);
    clock->advance(6s);
    ASSERT_NE(shown(QStringLiteral("workoutSessionComingUpScreen")), nullptr);
    clock->advance(6s);
    ASSERT_NE(shown(QStringLiteral("workoutSessionExerciseContent")), nullptr);
    inside(QStringLiteral("sessionExerciseBlock"));
    f.settle(300ms);
    f.grab(QStringLiteral("workout-session-long-name-") + QString::fromLatin1(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Directions, SessionScreensLongName,
    ::testing::Values(LongNameCase{"right_to_left", QString::fromUtf8("שלום עולם ").repeated(10000)},
                      LongNameCase{"one_word_left_to_right", QString(100000, QLatin1Char('x'))}),
    [](const auto& info) { return std::string(info.param.name); });

// Soak: a session of 120 moves played through on the manual clock (each phase and coming-up
// screen by its countdown, each move skipped forward once its exercise plays): after the
// last move, memory, threads and open files are within a margin of what they were after the
// tenth. Screens that outlived their state, players or sounds left running would show here.
TEST_F(SessionScreens, ALongSessionLeavesNothingBehind) {
    std::vector<std::string> moves;
    for (int i = 0; i < 12; ++i) moves.push_back("Move " + std::to_string(i + 1));
    auto w = kivo::workout::workoutOf({});
    for (int b = 0; b < 10; ++b) {
        kivo::workout::WorkoutBlock block;
        block.blockName = "Block " + std::to_string(b + 1);
        block.numberOfRepetitions = 1;
        for (const auto& m : moves) block.workoutExercises.push_back(kivo::workout::exerciseNamed(m, 30));
        w.workoutTemplateBody.workoutBlocks.push_back(std::move(block));
    }
    start(w);
    tap(QStringLiteral("sessionDetailsGetStarted"));
    ASSERT_TRUE(slidIn(QStringLiteral("sessionExercisesPage")));
    const auto settled = [] {
        waitUntil([] { return kivo::test::playerThreads() == 0; }, 30s);
        ::malloc_trim(0);
        return kivo::test::processUse();
    };
    kivo::test::ProcessUse first;
    constexpr int kMoves = 120, kWarmUp = 10;
    for (int move = 1; move <= kMoves; ++move) {
        SCOPED_TRACE("move " + std::to_string(move));
        // A phase screen opens each block, a coming-up screen each move: their countdowns end.
        for (int screens = 0; screens < 2 && !f.find(QStringLiteral("workoutSessionExerciseContent")); ++screens) {
            clock->advance(1ms);
            clock->advance(6s);
            waitUntil([&] {
                auto* content = f.find(QStringLiteral("workoutSessionExerciseContent"));
                auto* coming = f.find(QStringLiteral("workoutSessionComingUpScreen"));
                return (content && content->isVisible()) || (coming && coming->isVisible());
            }, 5s);
        }
        ASSERT_NE(shown(QStringLiteral("workoutSessionExerciseContent")), nullptr);
        tap(QStringLiteral("videoPlayerControlsNext"));
        ASSERT_TRUE(waitUntil([&] {
            auto* content = f.find(QStringLiteral("workoutSessionExerciseContent"));
            return !content || !content->isVisible();
        }, 5s));
        if (move == kWarmUp) first = settled();
    }
    ASSERT_NE(shown(QStringLiteral("workoutSessionCompleteScreen")), nullptr);
    const kivo::test::ProcessUse last = settled();
    EXPECT_LE(last.threads, first.threads + 1) << "threads after move " << kWarmUp << ": " << first.threads;
    EXPECT_LE(last.files, first.files + 2) << "open files after move " << kWarmUp << ": " << first.files;
    EXPECT_LE(last.residentKb, first.residentKb + kivo::test::kSoakResidentMarginKb)
        << "resident kB after move " << kWarmUp << ": " << first.residentKb;
    std::printf("soak: after move %d: %ld kB, %d threads, %d files; after move %d: %ld kB, %d threads, %d files\n",
                kWarmUp, first.residentKb, first.threads, first.files, kMoves, last.residentKb, last.threads,
                last.files);
}

// The workout session: the expansion into circuits, the exact sequence of states a session
// goes through, the moves back, blocks known by name, the transition table, the completion
// counted after it is published, and sessions that cannot start.

#include "workout_repository/workout_limits.h"
#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_loading_controller.h"
#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_controller.h"
#include "kivo_components/services/usage_data_manager.h"

#include "support/workout_holder_fixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kivo::workout;
using namespace kivo::components;

namespace {

std::string describe(const WorkoutSessionState& s) {
    return s.when(
        [](std::int64_t seconds, std::int64_t block, std::int64_t blocks, const WorkoutBlock& b) {
            return "phase " + std::to_string(block) + "/" + std::to_string(blocks) + " " + b.blockName +
                   " (" + std::to_string(seconds) + "s)";
        },
        [](std::int64_t seconds, const WorkoutExercise& e, const Workout&, std::int64_t n,
           std::int64_t total) {
            return "coming up " + e.exerciseData.name + " " + std::to_string(n) + "/" +
                   std::to_string(total) + " (" + std::to_string(seconds) + "s)";
        },
        [](const WorkoutExercise& e, const Workout&, std::int64_t togo, std::int64_t n,
           std::int64_t total, const std::string& bloc) {
            return e.exerciseData.name + " " + std::to_string(n) + "/" + std::to_string(total) +
                   " to go " + std::to_string(togo) + " in " + bloc + " as " + e.blockName.value_or("-");
        },
        [](std::int64_t seconds, const Workout&, std::int64_t total) {
            return "complete " + std::to_string(total) + " (" + std::to_string(seconds) + "s)";
        });
}

// A session over `workout`: the generation holds it, the session page watches the controller.
struct Session {
    WorkoutBackend backend;
    std::unique_ptr<kivo::state::Container> c;
    kivo::state::Subscription generation, listening;
    std::vector<std::string> published;

    explicit Session(const Workout& workout)
        : c(backend.container({buildrSessionLoadingControllerProvider.overrideWithState(workout)})) {
        generation = c->watch(buildrSessionLoadingControllerProvider, [] {});
        listening = c->listen(workoutSessionControllerProvider,
                              [this](const WorkoutSessionState&, const WorkoutSessionState& next) {
                                  published.push_back(describe(next));
                              });
        published.push_back(describe(state()));
    }
    // Each completion posts a user event: let those requests end with the test.
    ~Session() {
        const auto completions = std::count_if(published.begin(), published.end(), [](const std::string& p) {
            return p.rfind("complete", 0) == 0;
        });
        kivo::test::waitUntil([&] { return backend.eventsAnswered() >= completions; });
    }
    WorkoutSessionController& controller() { return c->read(workoutSessionControllerProvider.notifier()); }
    WorkoutSessionState state() { return c->read(workoutSessionControllerProvider); }
    SessionCall on(SessionEvent e) { return controller().handle(e); }
};

const Workout kExample = workoutOf({{"A", 2, {"x", "y"}}, {"B", 1, {"z"}}});

}  // namespace

TEST(WorkoutSessionExpansion, BlocksBecomeCircuitsNamedAfterTheirBlock) {
    const WorkoutSession s = startSession(kExample);
    std::vector<std::string> names, blocks;
    for (const auto& e : s.workoutExercises) {
        names.push_back(e.exerciseData.name);
        blocks.push_back(e.blockName.value_or("-"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "x", "y", "z"}));
    EXPECT_EQ(blocks, (std::vector<std::string>{"A", "A", "A", "A", "B"}));
    EXPECT_EQ(s.totalExercises, 5);
    EXPECT_EQ(s.totalBlocks, 2);
    EXPECT_EQ(s.currentNumberBlock, 1);
    EXPECT_EQ(s.movesToGo, 4);

    const WorkoutSession empty =
        startSession(workoutOf({{"none", 0, {"x"}}, {"negative", -2, {"y"}}, {"bare", 3, {}}}));
    EXPECT_TRUE(empty.workoutExercises.empty());
    EXPECT_FALSE(empty.started());
    EXPECT_EQ(empty.totalExercises, 0);
    EXPECT_EQ(empty.totalBlocks, 3);
}

TEST(WorkoutSession, TheExampleGoesThroughExactlyTheseStates) {
    Session s(kExample);
    while (!s.state().is<SessionComplete>()) ASSERT_NE(s.on(SessionEvent::timer), SessionCall::none);
    EXPECT_EQ(s.published, (std::vector<std::string>{
                               "phase 1/2 A (5s)",
                               "coming up x 1/5 (5s)",
                               "x 1/5 to go 4 in A as A",
                               "coming up y 2/5 (5s)",
                               "y 2/5 to go 3 in A as A",
                               "coming up x 3/5 (5s)",
                               "x 3/5 to go 2 in A as A",
                               "coming up y 4/5 (5s)",
                               "y 4/5 to go 1 in A as A",
                               "phase 2/2 B (5s)",
                               "coming up z 5/5 (5s)",
                               "z 5/5 to go 0 in B as B",
                               "complete 5 (5s)",
                           }));
    EXPECT_EQ(s.on(SessionEvent::close), SessionCall::closeSessionAndOverview);
}

TEST(WorkoutSession, TextFormNamesTheKind) {
    Session s(kExample);
    EXPECT_EQ(s.state().kindName(), std::string("showPhase"));
    EXPECT_EQ(s.state().text().rfind("WorkoutSessionState.showPhase(seconds: 5, currentBlock: 1, "
                                     "totalBlocks: 2, block: WorkoutBlock(workoutExercises: [WorkoutExercise(",
                                     0),
              0u)
        << s.state().text();
    s.on(SessionEvent::next);
    EXPECT_EQ(s.state().text().rfind("WorkoutSessionState.comingUp(seconds: 5, workoutExercise: WorkoutExercise(", 0),
              0u);
    EXPECT_EQ(kivo::platform::toText(s.state()), s.state().text());
}

TEST(WorkoutSession, BackFromTheFirstExerciseOfBShowsTheLastOfADirectly) {
    Session s(kExample);
    for (int i = 0; i < 9; ++i) s.on(SessionEvent::timer);
    ASSERT_EQ(s.published.back(), "phase 2/2 B (5s)");
    EXPECT_EQ(s.on(SessionEvent::back), SessionCall::setPreviousExercise);
    EXPECT_EQ(s.published.back(), "y 4/5 to go 1 in A as A");
    EXPECT_EQ(s.controller().session().currentNumberBlock, 1);

    s.on(SessionEvent::timer);  // phase of B again
    s.on(SessionEvent::timer);  // coming up z
    ASSERT_EQ(s.published.back(), "coming up z 5/5 (5s)");
    EXPECT_EQ(s.on(SessionEvent::back), SessionCall::setPreviousExercise);
    EXPECT_EQ(s.published.back(), "y 4/5 to go 1 in A as A");
    EXPECT_EQ(s.controller().session().currentNumberBlock, 1);
}

TEST(WorkoutSession, SameNamedConsecutiveBlocksShareOnePhaseAndTheFirstNumber) {
    Session s(workoutOf({{"A", 1, {"x"}}, {"A", 1, {"y"}}, {"B", 1, {"z"}}}));
    for (int i = 0; i < 5; ++i) s.on(SessionEvent::timer);
    EXPECT_EQ(s.published, (std::vector<std::string>{"phase 1/3 A (5s)", "coming up x 1/3 (5s)",
                                                     "x 1/3 to go 2 in A as A", "coming up y 2/3 (5s)",
                                                     "y 2/3 to go 1 in A as A", "phase 3/3 B (5s)"}));
    // y, in the second block named A, counts as block 1.
    s.on(SessionEvent::back);
    ASSERT_EQ(s.published.back(), "y 2/3 to go 1 in A as A");
    EXPECT_EQ(s.controller().session().currentNumberBlock, 1);
}

// A name that comes back later: its phase is that of the first block of the name, forward
// and on the way back.
TEST(WorkoutSession, ABlockNameThatComesBackShowsTheFirstBlocksNumber) {
    Session s(workoutOf({{"A", 1, {"x"}}, {"B", 1, {"y"}}, {"A", 1, {"z"}}}));
    for (int i = 0; i < 8; ++i) s.on(SessionEvent::timer);
    EXPECT_EQ(s.published, (std::vector<std::string>{"phase 1/3 A (5s)", "coming up x 1/3 (5s)",
                                                     "x 1/3 to go 2 in A as A", "phase 2/3 B (5s)",
                                                     "coming up y 2/3 (5s)", "y 2/3 to go 1 in B as B",
                                                     "phase 1/3 A (5s)", "coming up z 3/3 (5s)",
                                                     "z 3/3 to go 0 in A as A"}));
    EXPECT_EQ(s.controller().session().currentNumberBlock, 1);
    s.on(SessionEvent::previous);
    EXPECT_EQ(s.published.back(), "y 2/3 to go 1 in B as B");
    EXPECT_EQ(s.controller().session().currentNumberBlock, 2);
}

TEST(WorkoutSession, FirstBlockWithoutExercisesStillOpensTheSession) {
    for (const auto& empty : {BlockSpec{"Intro", 2, {}}, BlockSpec{"Intro", 0, {"w"}}}) {
        Session s(workoutOf({empty, {"A", 1, {"y", "z"}}}));
        for (int i = 0; i < 4; ++i) s.on(SessionEvent::timer);
        // No phase for A: its first exercise follows the first block's phase; the name shown
        // is that of the current block, which the first move updates.
        EXPECT_EQ(s.published, (std::vector<std::string>{"phase 1/2 Intro (5s)", "coming up y 1/2 (5s)",
                                                         "y 1/2 to go 1 in Intro as A",
                                                         "coming up z 2/2 (5s)", "z 2/2 to go 0 in A as A"}));
    }
}

TEST(WorkoutSession, MovesPastEitherEndPublishNothing) {
    Session s(workoutOf({{"A", 1, {"x", "y"}}}));
    s.controller().setPreviousExercise();
    EXPECT_EQ(s.published.size(), 1u);
    s.on(SessionEvent::timer);
    s.on(SessionEvent::timer);
    s.on(SessionEvent::timer);
    s.on(SessionEvent::timer);
    ASSERT_EQ(s.published.back(), "y 2/2 to go 0 in A as A");
    s.controller().setNextExercise();
    EXPECT_EQ(s.published.size(), 5u);
    // The next publication is one state, so nothing came in between.
    s.controller().setPreviousExercise();
    EXPECT_EQ(s.published.size(), 6u);
    EXPECT_EQ(s.published.back(), "x 1/2 to go 1 in A as A");
}

TEST(WorkoutSession, CompletionIsPublishedBeforeItIsCounted) {
    Session s(workoutOf({{"A", 1, {"x"}}}));
    std::vector<std::int64_t> completedWhenPublished;
    auto spy = s.c->listen(workoutSessionControllerProvider, [&](const auto&, const WorkoutSessionState& next) {
        if (next.is<SessionComplete>())
            completedWhenPublished.push_back(s.c->read(usageDataManagerProvider).workoutsCompleted);
    });
    s.on(SessionEvent::next);
    s.on(SessionEvent::next);
    EXPECT_EQ(s.on(SessionEvent::next), SessionCall::showSuccess);
    EXPECT_EQ(completedWhenPublished, std::vector<std::int64_t>{0});
    EXPECT_EQ(s.c->read(usageDataManagerProvider).workoutsCompleted, 1);
    EXPECT_EQ(s.c->read(usageDataManagerProvider).workoutsStarted, 0);
}

struct TableCase {
    const char* name;
    int timersFirst;  // timer events before the one under test
    SessionEvent event;
    SessionCall call;
    std::string shown;  // the last state published afterwards
};
void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name << ": after " << c.timersFirst << " timers -> " << c.shown;
}

class WorkoutSessionTable : public testing::TestWithParam<TableCase> {};

TEST_P(WorkoutSessionTable, EventInStateMakesThisCall) {
    Session s(kExample);
    for (int i = 0; i < GetParam().timersFirst; ++i) s.on(SessionEvent::timer);
    EXPECT_EQ(s.on(GetParam().event), GetParam().call);
    EXPECT_EQ(s.published.back(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkoutSessionTable,
    testing::Values(
        TableCase{"phase_next", 0, SessionEvent::next, SessionCall::showComingUp, "coming up x 1/5 (5s)"},
        TableCase{"phase_back_on_block_1_closes", 0, SessionEvent::back, SessionCall::closeSession,
                  "phase 1/2 A (5s)"},
        TableCase{"phase_previous_does_nothing", 0, SessionEvent::previous, SessionCall::none,
                  "phase 1/2 A (5s)"},
        TableCase{"coming_up_next", 1, SessionEvent::next, SessionCall::showExercise,
                  "x 1/5 to go 4 in A as A"},
        TableCase{"coming_up_back_on_exercise_1", 1, SessionEvent::back, SessionCall::showPhase,
                  "phase 1/2 A (5s)"},
        TableCase{"coming_up_back_later", 5, SessionEvent::back, SessionCall::setPreviousExercise,
                  "y 2/5 to go 3 in A as A"},
        TableCase{"exercise_forward", 2, SessionEvent::next, SessionCall::setNextExercise,
                  "coming up y 2/5 (5s)"},
        TableCase{"exercise_previous_on_1", 2, SessionEvent::previous, SessionCall::none,
                  "x 1/5 to go 4 in A as A"},
        TableCase{"exercise_previous_later", 6, SessionEvent::previous, SessionCall::setPreviousExercise,
                  "y 2/5 to go 3 in A as A"},
        TableCase{"exercise_back_does_nothing", 6, SessionEvent::back, SessionCall::none,
                  "x 3/5 to go 2 in A as A"},
        TableCase{"last_exercise_forward_completes", 11, SessionEvent::next, SessionCall::showSuccess,
                  "complete 5 (5s)"},
        TableCase{"complete_timer_does_nothing", 12, SessionEvent::timer, SessionCall::none,
                  "complete 5 (5s)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkoutSession, CannotStartWithoutAWorkoutOrWithoutExercises) {
    WorkoutBackend backend;
    auto c = backend.container();
    EXPECT_THROW(c->read(workoutSessionControllerProvider), WorkoutSessionError);
    EXPECT_FALSE(c->exists(buildrSessionLoadingControllerProvider));  // no generation started

    auto d = backend.container({buildrSessionLoadingControllerProvider.overrideWithState(
        workoutOf({{"A", 0, {"x"}}, {"B", 1, {}}}))});
    auto keep = d->watch(buildrSessionLoadingControllerProvider, [] {});
    EXPECT_THROW(d->read(workoutSessionControllerProvider), WorkoutSessionError);
}

TEST(WorkoutSession, EachSessionStartsFromBlock1) {
    Session s(kExample);
    for (int i = 0; i < 7; ++i) s.on(SessionEvent::timer);
    s.listening = {};
    ASSERT_TRUE(kivo::test::waitUntil([&] { return !s.c->exists(workoutSessionControllerProvider); }));
    EXPECT_EQ(describe(s.state()), "phase 1/2 A (5s)");
}

// The rounds multiply the exercises: the session is counted before it is expanded, so a
// huge count is refused at once instead of copying the block that many times.
struct LengthCase {
    const char* name;
    Workout workout;
    std::int64_t length;  // kMaxSessionExercises + 1 means "beyond the limit"
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name << " (" << c.length << " exercises)"; }

class WorkoutSessionLength : public testing::TestWithParam<LengthCase> {};

TEST_P(WorkoutSessionLength, IsCountedWithoutExpanding) {
    const auto& c = GetParam();
    EXPECT_EQ(sessionLength(c.workout.workoutTemplateBody), c.length);
    if (c.length > kMaxSessionExercises) {
        EXPECT_THROW(startSession(c.workout), WorkoutLimitError);
    } else {
        EXPECT_EQ(startSession(c.workout).totalExercises, c.length);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkoutSessionLength,
    testing::Values(
        LengthCase{"example", kExample, 5},
        LengthCase{"exactly_the_limit", workoutOf({{"A", 100, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}}}), 1000},
        LengthCase{"one_past_the_limit", workoutOf({{"A", 100, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}}, {"B", 1, {"z"}}}), 1001},
        LengthCase{"two_billion_rounds", workoutOf({{"A", 2000000000, {"x", "y"}}}), 1001},
        LengthCase{"largest_count", workoutOf({{"A", std::numeric_limits<std::int64_t>::max(), {"x"}}}), 1001},
        LengthCase{"negative_and_empty_blocks_add_nothing",
                   workoutOf({{"A", std::numeric_limits<std::int64_t>::min(), {"x"}}, {"B", 5, {}}, {"C", 2, {"y"}}}), 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkoutSession, AWorkoutBeyondTheLimitsCannotStart) {
    WorkoutBackend backend;
    auto c = backend.container({buildrSessionLoadingControllerProvider.overrideWithState(
        workoutOf({{"Main", 2000000000, {"squat", "lunge"}}}))});
    auto keep = c->watch(buildrSessionLoadingControllerProvider, [] {});
    EXPECT_THROW(c->read(workoutSessionControllerProvider), WorkoutSessionError);
}

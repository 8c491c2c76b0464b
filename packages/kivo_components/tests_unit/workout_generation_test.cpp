// The generation of a workout against a real HTTP server on 127.0.0.1: the wait before every
// generation (its length recorded, released by the test), the builder's answers dropped after
// it and before the request, the query in order, the chosen template, failures, the exercise
// count, and leaving during the wait or the request.

#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_input_controller.h"
#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_loading_controller.h"

#include "support/workout_holder_fixture.h"

#include "platform/timing/manual_clock.h"

#include <gtest/gtest.h>

using namespace kivo::workout;
using namespace kivo::components;
using kivo::test::waitUntil;

namespace {

const std::string kFromAttributes = "/api/v1/workout_templates/generate_workout_from_attributes";

void settled(kivo::state::Container& c) {
    waitUntil([&] {
        return !c.exists(buildrSessionInputControllerProvider) ||
               !c.read(buildrSessionInputControllerProvider).isLoading();
    });
}

struct Generation {
    WorkoutBackend& backend;
    std::unique_ptr<kivo::state::Container> c;
    kivo::state::Subscription builder;

    explicit Generation(WorkoutBackend& b, std::vector<kivo::state::Override> more = {})
        : backend(b), c(b.container(std::move(more))) {
        builder = c->watch(buildrSessionInputControllerProvider, [] {});
        EXPECT_TRUE(waitUntil([&] { return c->read(buildrSessionInputControllerProvider).hasData(); }));
    }
    // A builder dropped by the generation fetches its questions again: let that end too, so
    // that no request outlives the test.
    ~Generation() { settled(*c); }

    // Taps the answer labelled `description` of `question`.
    void choose(std::int64_t question, const std::string& description) {
        const auto questions = c->read(buildrSessionInputControllerProvider).value();
        for (const auto& a : questions.at(static_cast<std::size_t>(question)).answers)
            if (a.description == description)
                c->read(buildrSessionInputControllerProvider.notifier())
                    .toggleAnswer(a, questions[static_cast<std::size_t>(question)].multipleChoice);
    }

    kivo::state::AsyncValue<Workout> generation() { return c->read(buildrSessionLoadingControllerProvider); }

    std::vector<kivo::test::RecordedRequest> generationRequests() const {
        std::vector<kivo::test::RecordedRequest> out;
        for (const auto& r : backend.server.requests())
            if (r.path.find("generate_workout") != std::string::npos) out.push_back(r);
        return out;
    }
};

}  // namespace

TEST(WorkoutGeneration, WaitsThenDropsTheAnswersThenAsksWithTheQueryInOrder) {
    WorkoutBackend backend;
    Generation g(backend);
    g.choose(0, "30 min");
    g.choose(1, "Kettlebell");
    g.choose(1, "Yoga Mat");
    g.choose(2, "Lower Body");
    g.choose(3, "Strength");
    ASSERT_TRUE(g.c->read(validWorkoutBuildrProvider));

    backend.holdRequests();
    auto watch = g.c->watch(buildrSessionLoadingControllerProvider, [] {});
    EXPECT_TRUE(g.generation().isLoading());
    EXPECT_EQ(g.c->read(totalWorkoutExercisesCountProvider), 0);
    ASSERT_EQ(backend.gate->asked, std::vector<std::chrono::milliseconds>{kWorkoutGenerationWait});
    EXPECT_EQ(kWorkoutGenerationWait, std::chrono::milliseconds(2000));
    // During the wait: nothing sent, the answers still there.
    EXPECT_TRUE(g.generationRequests().empty());
    EXPECT_EQ(g.c->read(buildrSessionInputControllerProvider).value()[0].answersSelected, "30 min");

    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return !g.generationRequests().empty(); }));
    // By the time the request is out, the builder is fetching its questions again.
    EXPECT_TRUE(g.c->read(buildrSessionInputControllerProvider).isRefreshing());
    const auto request = g.generationRequests().at(0);
    EXPECT_EQ(request.path, kFromAttributes);
    EXPECT_EQ(request.rawQuery,
              "duration=30&area_of_body=Lower%20Body&modality=Strength&user_id=user-1"
              "&available_equipment%5B3%5D=3&available_equipment%5B7%5D=7");

    backend.releaseRequests();
    ASSERT_TRUE(waitUntil([&] { return g.generation().hasData(); }));
    EXPECT_EQ(g.generation().value(), Workout::fromJson(sampleWorkoutJson()));
    EXPECT_EQ(g.c->read(totalWorkoutExercisesCountProvider), 5);  // 3 + 2, repetitions not counted
    ASSERT_TRUE(waitUntil([&] {
        const auto b = g.c->read(buildrSessionInputControllerProvider);
        return b.status() == kivo::state::AsyncValue<Questions>::Status::Data;
    }));
    EXPECT_EQ(g.c->read(buildrSessionInputControllerProvider).value(), backend.questions());
    EXPECT_FALSE(g.c->read(validWorkoutBuildrProvider));
}

TEST(WorkoutGeneration, TimeAndEquipmentOnlySendNoAreaAndNoModality) {
    WorkoutBackend backend;
    Generation g(backend);
    g.choose(0, "10 min");
    for (const char* piece : {"Dumbbells", "Kettlebell", "Yoga Mat"}) g.choose(1, piece);
    ASSERT_TRUE(g.c->read(validWorkoutBuildrProvider));
    auto watch = g.c->watch(buildrSessionLoadingControllerProvider, [] {});
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return g.generation().hasData(); }));
    EXPECT_EQ(g.generationRequests().at(0).rawQuery,
              "duration=10&user_id=user-1&available_equipment%5B1%5D=1"
              "&available_equipment%5B3%5D=3&available_equipment%5B7%5D=7");
}

TEST(WorkoutGeneration, ChosenTemplateIsGeneratedWhateverTheAnswers) {
    WorkoutBackend backend;
    Generation g(backend, {selectedWorkoutIdProvider.overrideWithState(std::int64_t{42})});
    g.choose(0, "30 min");
    g.choose(2, "Core");
    auto watch = g.c->watch(buildrSessionLoadingControllerProvider, [] {});
    ASSERT_EQ(backend.gate->asked.size(), 1u);  // the wait comes before a template too
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return g.generation().hasData(); }));
    const auto requests = g.generationRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/v1/workout_templates/42/generate_workout");
    EXPECT_EQ(requests[0].rawQuery, "user_id=user-1");
}

TEST(WorkoutGeneration, WithoutABuilderTheQueryIsTheUserAlone) {
    // Starting page "workout" without a workout id: no builder exists, none is made.
    WorkoutBackend backend;
    auto c = backend.container();
    auto watch = c->watch(buildrSessionLoadingControllerProvider, [] {});
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return c->read(buildrSessionLoadingControllerProvider).hasData(); }));
    EXPECT_EQ(backend.paths(), std::vector<std::string>{kFromAttributes});
    EXPECT_EQ(backend.server.requests().at(0).rawQuery, "user_id=user-1");
}

struct GenerationFailure {
    const char* name;
    int status;
    std::string body;
    std::string message;
};
void PrintTo(const GenerationFailure& c, std::ostream* os) {
    *os << c.name << ": " << c.status << " " << c.body << " -> " << c.message;
}

class WorkoutGenerationFailure : public testing::TestWithParam<GenerationFailure> {};

TEST_P(WorkoutGenerationFailure, BecomesTheHoldersError) {
    WorkoutBackend backend;
    backend.answer(kFromAttributes, GetParam().status, GetParam().body);
    auto c = backend.container();
    auto watch = c->watch(buildrSessionLoadingControllerProvider, [] {});
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return c->read(buildrSessionLoadingControllerProvider).hasError(); }));
    EXPECT_EQ(c->read(buildrSessionLoadingControllerProvider).errorMessage(), GetParam().message);
    EXPECT_EQ(c->read(totalWorkoutExercisesCountProvider), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkoutGenerationFailure,
    testing::Values(
        GenerationFailure{"unsuccessful_envelope", 200,
                          R"({"success": false, "error_message": "No workout matches the selected attributes"})",
                          "Exception: Exception: No workout matches the selected attributes"},
        GenerationFailure{"server_error", 500, "down",
                          "Exception: HTTP status 500 for GET " + kFromAttributes},
        GenerationFailure{"unreadable_workout", 200, R"({"success": true, "result": {"id": 1}})",
                          "Exception: Missing required key \"workout_template_body\""},
        // Counts that multiply into a session are refused before anything is expanded.
        GenerationFailure{"two_billion_rounds", 200,
                          successEnvelope(workoutOf({{"Warm Up", 1, {"march"}}, {"Main", 2000000000, {"squat"}}}).toJson()),
                          "Exception: Block 2 has 2000000000 rounds; at most 100 are played"},
        GenerationFailure{"rounds_times_exercises_beyond_a_session", 200,
                          successEnvelope(workoutOf({{"A", 100, {"a", "b", "c", "d", "e", "f"}},
                                                {"B", 100, {"a", "b", "c", "d", "e"}}}).toJson()),
                          "Exception: The workout expands to more than 1000 exercises"},
        GenerationFailure{"too_many_blocks", 200,
                          [] {
                              Workout w = workoutOf({});
                              for (int i = 0; i < 101; ++i)
                                  w.workoutTemplateBody.workoutBlocks.push_back(
                                      workoutOf({{"B" + std::to_string(i), 1, {"x"}}}).workoutTemplateBody.workoutBlocks[0]);
                              return successEnvelope(w.toJson());
                          }(),
                          "Exception: The workout has 101 blocks; at most 100 are played"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkoutGeneration, NoConnectionIsAnError) {
    WorkoutBackend backend;
    ModuleKeys keys;
    keys.userId = "user-1";
    keys.apiBaseUrl = "http://127.0.0.1:1";
    auto c = backend.container({moduleKeysManagerProvider.overrideWithState(keys)});
    auto watch = c->watch(buildrSessionLoadingControllerProvider, [] {});
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return c->read(buildrSessionLoadingControllerProvider).hasError(); }))
        << backend.gate->asked.size() << " " << c->read(buildrSessionLoadingControllerProvider).isLoading();
    EXPECT_EQ(c->read(buildrSessionLoadingControllerProvider).errorMessage(), "Exception: Connection refused");
}

// The wait itself, on a manual clock: the request goes out once two seconds have gone, not
// a millisecond before.
TEST(WorkoutGeneration, TheWaitHoldsTheRequestForTwoSecondsOfItsClock) {
    using namespace std::chrono_literals;
    WorkoutBackend backend;
    auto clock = std::make_shared<kivo::platform::ManualClock>();
    Generation g(backend, {workoutGenerationWaitProvider.overrideWithValue(generationWaitOn(clock))});
    auto watch = g.c->watch(buildrSessionLoadingControllerProvider, [] {});
    EXPECT_TRUE(backend.gate->asked.empty());  // the fixture's wait is not the one used
    ASSERT_TRUE(clock->hasPendingAlarm()) << "the generation did not wait";
    clock->advance(1999ms);
    // The frame goes on only from its alarm, which has not rung.
    EXPECT_TRUE(clock->hasPendingAlarm());
    EXPECT_TRUE(g.generation().isLoading());
    EXPECT_TRUE(g.generationRequests().empty());
    clock->advance(1ms);
    EXPECT_FALSE(clock->hasPendingAlarm());
    ASSERT_TRUE(waitUntil([&] { return g.generation().hasData(); }));
    EXPECT_EQ(g.generationRequests().size(), 1u);
}

// The module's own wait, on the steady clock: it ends by itself, never early.
TEST(WorkoutGeneration, TheSteadyClocksWaitEndsOnceItsTimeHasGone) {
    using namespace std::chrono_literals;
    auto clock = std::make_shared<kivo::platform::SteadyClock>();
    const auto start = clock->now();
    bool ended = false;
    auto run = [](GenerationWait wait, bool& done) -> QCoro::Task<> {
        co_await wait(50ms);
        done = true;
    };
    auto task = run(generationWaitOn(clock), ended);
    EXPECT_FALSE(ended);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_GE(clock->now() - start, 50ms);
}

TEST(WorkoutGeneration, EveryGenerationWaitsAgain) {
    WorkoutBackend backend;
    auto c = backend.container();
    auto watch = c->watch(buildrSessionLoadingControllerProvider, [] {});
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return c->read(buildrSessionLoadingControllerProvider).hasData(); }));
    c->invalidate(buildrSessionLoadingControllerProvider);
    ASSERT_EQ(backend.gate->asked.size(), 2u);
    EXPECT_EQ(backend.paths().size(), 1u);
    // Refreshing keeps the workout, and its count, on screen.
    EXPECT_TRUE(c->read(buildrSessionLoadingControllerProvider).isRefreshing());
    EXPECT_EQ(c->read(totalWorkoutExercisesCountProvider), 5);
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return backend.paths().size() == 2; }));
}

TEST(WorkoutGeneration, LeavingDuringTheWaitSendsNothingAndKeepsTheAnswers) {
    WorkoutBackend backend;
    Generation g(backend);
    g.choose(0, "20 min");
    {
        auto watch = g.c->watch(buildrSessionLoadingControllerProvider, [] {});
        ASSERT_EQ(backend.gate->asked.size(), 1u);
    }
    ASSERT_TRUE(waitUntil([&] { return !g.c->exists(buildrSessionLoadingControllerProvider); }));
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return backend.gate->allEnded(); }));
    EXPECT_TRUE(g.generationRequests().empty());
    const auto builder = g.c->read(buildrSessionInputControllerProvider);
    EXPECT_FALSE(builder.isRefreshing());
    EXPECT_EQ(builder.value()[0].answersSelected, "20 min");
}

TEST(WorkoutGeneration, LeavingWhileTheRequestRunsDropsItsAnswer) {
    WorkoutBackend backend;
    auto c = backend.container();
    backend.holdRequests();
    {
        auto watch = c->watch(buildrSessionLoadingControllerProvider, [] {});
        backend.gate->releaseAll();
        ASSERT_TRUE(waitUntil([&] { return backend.server.requestCount() == 1; }));
    }
    ASSERT_TRUE(waitUntil([&] { return !c->exists(buildrSessionLoadingControllerProvider); }));
    backend.answer(kFromAttributes, 200, successEnvelope(workoutOf({{"Other", 1, {"x"}}}).toJson()));
    backend.releaseRequests();

    // A later generation runs to its end; the answer of the one left never lands in it.
    auto again = c->watch(buildrSessionLoadingControllerProvider, [] {});
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return c->read(buildrSessionLoadingControllerProvider).hasData(); }));
    EXPECT_EQ(backend.server.requestCount(), 2u);
    EXPECT_EQ(c->read(buildrSessionLoadingControllerProvider).value().workoutTemplateBody.workoutBlocks[0].blockName,
              "Other");
}

TEST(WorkoutGeneration, ContainerGoneDuringTheWaitOrTheRequest) {
    WorkoutBackend backend;
    {
        auto c = backend.container();
        auto watch = c->watch(buildrSessionLoadingControllerProvider, [] {});
    }
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return backend.gate->allEnded(); }));
    backend.holdRequests();
    {
        auto c = backend.container();
        auto watch = c->watch(buildrSessionLoadingControllerProvider, [] {});
        backend.gate->releaseAll();
        ASSERT_TRUE(waitUntil([&] { return backend.server.requestCount() == 1; }));
    }
    backend.releaseRequests();
    // A generation in a new container runs to its end after the answer to the one left.
    auto c = backend.container();
    auto watch = c->watch(buildrSessionLoadingControllerProvider, [] {});
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return c->read(buildrSessionLoadingControllerProvider).hasData(); }));
    EXPECT_EQ(backend.server.requestCount(), 2u);
}

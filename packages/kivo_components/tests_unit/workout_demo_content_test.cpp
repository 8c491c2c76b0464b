// The workout holders against the demo backend in-process (real HTTP on 127.0.0.1): the
// content the demo and the end-to-end tests rely on reads, and every state the generation
// screen names can be reached.

#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_input_controller.h"
#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_loading_controller.h"
#include "kivo_components/features/workout/presentation/workout_exercise/workout_session.h"
#include "kivo_components/services/workout_repository_provider.h"

#include "support/workout_holder_fixture.h"

#include "demo_backend/server.h"
#include "kivo_api/envelope_client.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <filesystem>

using namespace kivo::workout;
using namespace kivo::components;
using kivo::test::waitUntil;

namespace {

class DemoContent : public testing::Test {
protected:
    void SetUp() override {
        kivo::demo::ServerOptions options;
        options.mediaDir = std::filesystem::temp_directory_path().string();
        demo = std::make_unique<kivo::demo::DemoServer>(options);
        demo->start(0);
    }
    void TearDown() override {
        // Idle connections would keep the demo server's workers until their keep-alive ends.
        kivo::api::detail::networkOrShared(nullptr)->clearConnectionCache();
        demo.reset();
    }

    std::unique_ptr<kivo::state::Container> container(std::vector<kivo::state::Override> more = {}) {
        ModuleKeys keys;
        keys.apiKey = "demo-key";
        keys.userId = "demo-user";
        keys.apiBaseUrl = demo->baseUrl();
        more.push_back(moduleKeysManagerProvider.overrideWithState(keys));
        return backend.container(std::move(more));
    }

    // Generates with the builder's answers labelled `labels` (question, description).
    kivo::state::AsyncValue<Workout> generateFrom(
        const std::vector<std::pair<std::int64_t, std::string>>& labels) {
        auto c = container();
        auto builder = c->watch(buildrSessionInputControllerProvider, [] {});
        EXPECT_TRUE(waitUntil([&] { return c->read(buildrSessionInputControllerProvider).hasData(); }));
        for (const auto& [question, label] : labels) {
            const auto questions = c->read(buildrSessionInputControllerProvider).value();
            const auto& q = questions.at(static_cast<std::size_t>(question));
            for (const auto& a : q.answers)
                if (a.description == label)
                    c->read(buildrSessionInputControllerProvider.notifier()).toggleAnswer(a, q.multipleChoice);
        }
        auto watch = c->watch(buildrSessionLoadingControllerProvider, [] {});
        backend.gate->releaseAll();
        EXPECT_TRUE(waitUntil([&] { return !c->read(buildrSessionLoadingControllerProvider).isLoading(); }));
        // The builder, dropped by the generation, fetches its questions again: wait for that.
        EXPECT_TRUE(waitUntil([&] { return !c->read(buildrSessionInputControllerProvider).isLoading(); }));
        return c->read(buildrSessionLoadingControllerProvider);
    }

    WorkoutBackend backend;  // only its generation gate is used here
    std::unique_ptr<kivo::demo::DemoServer> demo;
};

}  // namespace

TEST_F(DemoContent, BuilderOffersTheDemoAttributesAndEquipment) {
    auto c = container();
    auto watch = c->watch(buildrSessionInputControllerProvider, [] {});
    ASSERT_TRUE(waitUntil([&] { return c->read(buildrSessionInputControllerProvider).hasData(); }));
    const auto q = c->read(buildrSessionInputControllerProvider).value();
    std::vector<std::string> labels;
    for (const auto& question : q) labels.push_back(std::to_string(question.answers.size()));
    EXPECT_EQ(labels, (std::vector<std::string>{"3", "5", "4", "3"}));
    EXPECT_EQ(q[0].answers[0].description, "10 min");
}

TEST_F(DemoContent, AnswersGenerateAPlayableWorkout) {
    const auto generated = generateFrom({{0, "20 min"}, {1, "Dumbbells"}, {1, "Kettlebell"},
                                         {2, "Lower Body"}, {3, "Strength"}});
    ASSERT_TRUE(generated.hasData()) << generated.errorMessage();
    const Workout& w = generated.value();
    EXPECT_EQ(w.workoutTemplateBody.workoutAreaOfBody, "Lower Body");
    EXPECT_EQ(w.workoutTemplateBody.workoutDuration, 20);
    EXPECT_TRUE(startSession(w).started());
}

TEST_F(DemoContent, UpperBodyCardioFindsNoWorkout) {
    const auto generated = generateFrom({{0, "10 min"}, {2, "Upper Body"}, {3, "Cardio"}, {1, "Yoga Mat"}});
    ASSERT_TRUE(generated.hasError());
    EXPECT_EQ(generated.errorMessage(), "Exception: Exception: No workout matches the selected attributes");
}

TEST_F(DemoContent, EveryTemplateGeneratesAPlayableWorkout) {
    auto c = container();
    const auto repository = c->read(workoutRepositoryProvider);
    const auto templates = kivo::test::await(repository->getPregeneratedWorkouts("demo-user", std::nullopt));
    ASSERT_FALSE(templates.empty());
    for (const auto& t : templates) {
        const Workout w = kivo::test::await(repository->getWorkout("demo-user", t.id));
        EXPECT_TRUE(startSession(w).started()) << t.id;
        EXPECT_EQ(w.workoutTemplateBody.workoutName, t.name) << t.id;
    }
    EXPECT_THROW(kivo::test::await(repository->getWorkout("demo-user", 999)), kivo::api::Exception);
}

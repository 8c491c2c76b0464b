// The builder's and the generation's screen models without a window: the taps, the build
// button's transitions, the overview taking the loading page's place, "GO BACK", and leaving
// while a request runs. Navigation is checked through Navigator::routeNames().

#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_input_controller.h"
#include "kivo_components/features/workout/presentation/workout_buildr/session_builder_screens.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "support/workout_holder_fixture.h"

#include <gtest/gtest.h>

using namespace kivo::workout;
using namespace kivo::components;
namespace AsyncDisplay = kivo::state::AsyncDisplay;
using kivo::test::waitUntil;

namespace {

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list) out << QString::fromLatin1(n);
    return out;
}

struct Screens {
    WorkoutBackend backend;
    kivo::platform::Navigator nav;
    int closes = 0;
    std::unique_ptr<kivo::state::Container> c;

    explicit Screens(const char* first = "session-builder", std::vector<kivo::state::Override> more = {}) {
        more.push_back(navigatorProvider.overrideWithState(QPointer<kivo::platform::Navigator>(&nav)));
        more.push_back(closeModuleProvider.overrideWithValue(CloseModule{[this] { ++closes; }}));
        c = backend.container(std::move(more));
        nav.push(namedRoute(QString::fromLatin1(first)));
    }
};

void chooseAll(SessionBuilderModel& m) {
    m.toggleAnswer("0", "2");  // 30 min
    m.toggleAnswer("1", "3");  // Kettlebell
    m.toggleAnswer("1", "7");  // Yoga Mat
    m.toggleAnswer("2", "2");  // Lower Body
    m.toggleAnswer("3", "0");  // Strength
}

}  // namespace

TEST(SessionBuilderModel, TapsThenBuildOpensTheGenerationFromTheAnswers) {
    Screens s;
    // A template chosen before (the host's workout id): building from answers forgets it.
    s.c->read(selectedWorkoutIdProvider.notifier()).set(42);
    SessionBuilderModel m;
    EXPECT_EQ(m.display(), AsyncDisplay::Loading);
    m.setContainer(s.c.get());
    ASSERT_TRUE(waitUntil([&] { return m.display() == AsyncDisplay::Data; }));
    EXPECT_EQ(m.view().listKey, "list-questions-0");
    m.build();  // not allowed yet: nothing happens
    EXPECT_EQ(s.nav.routeNames(), names({"session-builder"}));

    chooseAll(m);
    ASSERT_TRUE(m.view().buildEnabled);
    m.build();
    EXPECT_EQ(m.view().listKey, "list-questions-1");
    EXPECT_EQ(s.c->read(selectedWorkoutIdProvider), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return s.nav.routeNames() == names({"session-builder", "buildr-session-loading"}); }));

    SessionLoadingModel loading;
    loading.setContainer(s.c.get());
    EXPECT_EQ(loading.display(), AsyncDisplay::Loading);
    ASSERT_EQ(s.backend.gate->asked.size(), 1u);
    s.backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] {
        return s.nav.routeNames() == names({"session-builder", "buildr-session-overview"});
    }));
    const auto requests = s.backend.server.requests();
    const auto generation = std::find_if(requests.begin(), requests.end(), [](const auto& r) {
        return r.path == "/api/v1/workout_templates/generate_workout_from_attributes";
    });
    ASSERT_NE(generation, requests.end());
    EXPECT_EQ(generation->rawQuery,
              "duration=30&area_of_body=Lower%20Body&modality=Strength&user_id=user-1"
              "&available_equipment%5B3%5D=3&available_equipment%5B7%5D=7");
    // The builder below came back with nothing chosen.
    ASSERT_TRUE(waitUntil([&] { return !m.view().questions.isEmpty() && !m.view().buildEnabled; }));
}

TEST(SessionLoadingModel, NotFoundGoesBackOrClosesOnTheFirstScreen) {
    for (const bool first : {false, true}) {
        Screens s(first ? "buildr-session-loading" : "session-builder");
        s.backend.answer("/api/v1/workout_templates/generate_workout_from_attributes", 200,
                         R"({"success": false, "error_message": "No workout matches"})");
        if (!first) s.nav.push(sessionLoadingRoute());
        SessionLoadingModel loading;
        loading.setContainer(s.c.get());
        s.backend.gate->releaseAll();
        ASSERT_TRUE(waitUntil([&] { return loading.display() == AsyncDisplay::Error; }));
        loading.goBack();
        if (first) {
            EXPECT_EQ(s.closes, 1);
            EXPECT_EQ(s.nav.routeNames(), names({"buildr-session-loading"}));
        } else {
            EXPECT_EQ(s.closes, 0);
            ASSERT_TRUE(waitUntil([&] { return s.nav.routeNames() == names({"session-builder"}); }));
        }
    }
}

TEST(SessionLoadingModel, FirstScreenIsReplacedByTheOverview) {
    Screens s("buildr-session-loading", {selectedWorkoutIdProvider.overrideWithState(std::int64_t{42})});
    SessionLoadingModel loading;
    loading.setContainer(s.c.get());
    s.backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return s.nav.routeNames() == names({"buildr-session-overview"}); }));
    EXPECT_EQ(s.backend.paths(), std::vector<std::string>{"/api/v1/workout_templates/42/generate_workout"});
}

TEST(SessionLoadingModel, LeavingWhileTheRequestRunsChangesNothingLater) {
    Screens s;
    s.nav.push(sessionLoadingRoute());
    s.backend.holdRequests();
    {
        SessionLoadingModel loading;
        loading.setContainer(s.c.get());
        s.backend.gate->releaseAll();
        ASSERT_TRUE(waitUntil([&] { return s.backend.server.requestCount() == 1; }));
        s.nav.pop();
    }
    ASSERT_TRUE(waitUntil([&] { return !s.c->exists(buildrSessionLoadingControllerProvider); }));
    s.backend.releaseRequests();
    // A builder opened afterwards loads; by then the answer to the generation has come back.
    SessionBuilderModel builder;
    builder.setContainer(s.c.get());
    ASSERT_TRUE(waitUntil([&] { return builder.display() == AsyncDisplay::Data; }));
    EXPECT_EQ(s.nav.routeNames(), names({"session-builder"}));
}

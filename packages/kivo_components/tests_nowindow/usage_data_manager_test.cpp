// The usage counters: each increment counts its own counter and posts its own event.
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"

#include "qt_test_helpers.h"
#include "test_server.h"
#include "support/module_keys_fixture.h"

#include <gtest/gtest.h>

using namespace kivo::components;
using kivo::api::UsageData;
using kivo::test::waitUntil;

// Runs the same check for each of the four counters: two increments must give a count of two and
// two identical posts.
TEST(UsageDataManager, EachIncrementCountsItsCounterAndPostsItsEvent) {
    struct Case {
        const char* what;
        // A member pointer lets one loop drive all the increment methods.
        void (UsageDataManager::*increment)();
        // The counters not named keep their defaults, so comparing the whole record also shows an
        // increment that reached a wrong counter.
        UsageData counts;  // after two increments
        const char* event;
    };
    const Case cases[] = {
        {"assessments started", &UsageDataManager::incrementAssessmentsStarted,
         {.assessmentsStarted = 2}, "assessment_started"},
        {"assessments submitted", &UsageDataManager::incrementAssessmentsSubmitted,
         {.assessmentsSubmitted = 2}, "assessment_submitted"},
        {"workouts started", &UsageDataManager::incrementWorkoutsStarted,
         {.workoutsStarted = 2}, "workout_started"},
        {"workouts completed", &UsageDataManager::incrementWorkoutsCompleted,
         {.workoutsCompleted = 2}, "workout_completed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The server and the container are new in each case, so counts and requests start from
        // nothing.
        kivo::test::TestServer server;
        // Each connection closes after one request, so no idle one keeps a server thread busy at
        // shutdown.
        server.raw().set_keep_alive_max_count(1);
        server.postFixed("/api/v1/events", 200, "{}");
        ModuleKeys keys = kivo::test::moduleKeys(server.baseUrl(), ModuleKeys{}.startingPage, "user-9");
        kivo::state::Container container{{moduleKeysManagerProvider.overrideWithState(keys)}};
        auto& usage = container.read(usageDataManagerProvider.notifier());
        (usage.*c.increment)();
        (usage.*c.increment)();
        EXPECT_EQ(container.read(usageDataManagerProvider), c.counts);

        // The increments return before their posts arrive. Waiting for non-empty bodies as well
        // keeps the comparison below from reading a half-recorded request.
        ASSERT_TRUE(waitUntil([&] {
            const auto all = server.requests();
            return all.size() == 2 &&
                   std::all_of(all.begin(), all.end(), [](const auto& r) { return !r.body.empty(); });
        }));
        const std::string body = std::string(R"({"user_id":"user-9","name":")") + c.event +
                                 R"(","ref_type":null,"ref_id":null,"properties":null})";
        // Both posts carry the same body, so their order of arrival does not matter.
        for (const auto& r : server.requests()) {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.path, "/api/v1/events");
            EXPECT_EQ(r.body, body);
        }
    }
}

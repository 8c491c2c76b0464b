#include "kivo_api/kivo_api.h"
#include "kivo_api/models/events/usage_data.h"
#include "kivo_api/models/events/user_event.h"
#include "kivo_api/resources/events_resource.h"

#include "loopback.h"
#include "qt_test_helpers.h"

#include <gtest/gtest.h>

using kivo::api::ApiClientError;
using kivo::api::KivoApi;
using kivo::api::UsageData;
using kivo::api::UserEvent;
using kivo::test::await;
using TestServer = kivo::api::testing::Server;

TEST(UsageData, FreshRecordReportsZeros) {
    const UsageData fresh;
    EXPECT_EQ(fresh.toJson(),
              R"({"assessmentsStarted":0,"assessmentsSubmitted":0,"exercisesViewed":0,)"
              R"("workoutsStarted":0,"workoutsCompleted":0})");
    EXPECT_EQ(fresh.toString(),
              "UsageData(assessmentsStarted: 0, assessmentsSubmitted: 0, exercisesViewed: 0, "
              "workoutsStarted: 0, workoutsCompleted: 0)");
    EXPECT_EQ(fresh.toMap().dump(), fresh.toJson());
}

TEST(UsageData, CopyWithReplacesOnlyTheGivenCounters) {
    const UsageData base{.assessmentsStarted = 2, .assessmentsSubmitted = 1, .exercisesViewed = 4,
                         .workoutsStarted = 0, .workoutsCompleted = 3};
    const UsageData next = base.copyWith({.assessmentsStarted = 3, .workoutsStarted = 1});
    EXPECT_EQ(next, (UsageData{3, 1, 4, 1, 3}));
    EXPECT_EQ(next.toJson(),
              R"({"assessmentsStarted":3,"assessmentsSubmitted":1,"exercisesViewed":4,)"
              R"("workoutsStarted":1,"workoutsCompleted":3})");
    EXPECT_EQ(base.copyWith({}), base);
}

TEST(UserEvent, WritesAllFiveKeysWithNullForAbsent) {
    EXPECT_EQ((UserEvent{.userId = "", .name = "assessment_started"}).toJson().dump(),
              R"({"user_id":"","name":"assessment_started","ref_type":null,"ref_id":null,)"
              R"("properties":null})");
    const UserEvent full{.userId = "u1",
                         .name = "workout_completed",
                         .refType = "workout",
                         .refId = "42",
                         .properties = kivo::platform::ordered_json{{"z", 1}, {"a", {true, nullptr}}}};
    EXPECT_EQ(full.toJson().dump(),
              R"({"user_id":"u1","name":"workout_completed","ref_type":"workout","ref_id":"42",)"
              R"("properties":{"z":1,"a":[true,null]}})");
}

TEST(UserEvent, EqualityIgnoresProperties) {
    UserEvent a{.userId = "u", .name = "n"};
    UserEvent b = a;
    b.properties = kivo::platform::ordered_json{{"k", 1}};
    EXPECT_EQ(a, b);
    b.refId = "1";
    EXPECT_NE(a, b);
}

TEST(EventsResource, PostsTheEventBody) {
    TestServer server;
    server.postFixed("/api/v1/events", 200, "");
    KivoApi api("key", server.baseUrl());
    await(api.eventsResource().submitEvent({.userId = "u-7", .name = "workout_started"}));
    const auto r = server.requests().front();
    EXPECT_EQ(r.path, "/api/v1/events");
    EXPECT_EQ(r.header("Authorization"), "Apikey key");
    EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.body,
              R"({"user_id":"u-7","name":"workout_started","ref_type":null,"ref_id":null,)"
              R"("properties":null})");
}

TEST(EventsResource, OtherStatusRaisesTheLabelledMessage) {
    TestServer server;
    server.postFixed("/api/v1/events", 201, "created");
    KivoApi api("key", server.baseUrl());
    try {
        await(api.eventsResource().submitEvent({.userId = "u", .name = "n"}));
        FAIL() << "no failure";
    } catch (const ApiClientError& e) {
        EXPECT_EQ(e.cause(),
                  "POST /api/v1/events returned status 201 with the following response: "
                  "\"created\"");
    }
}

TEST(EventsResource, RequestOutlivesItsClient) {
    TestServer server;
    server.postFixed("/api/v1/events", 200, "");
    auto api = std::make_unique<KivoApi>("key", server.baseUrl());
    auto pending = api->eventsResource().submitEvent({.userId = "u", .name = "n"});
    api.reset();  // the module keys changed while the event was in flight
    await(std::move(pending));
    EXPECT_EQ(server.requestCount(), 1u);
}

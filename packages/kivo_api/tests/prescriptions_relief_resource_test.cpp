// The prescriptions and relief endpoints against a real server on 127.0.0.1.

#include "kivo_api/kivo_api.h"
#include "kivo_api/resources/prescriptions_resource.h"
#include "kivo_api/resources/relief_resource.h"

#include "loopback.h"
#include "qt_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kivo::api;
using kivo::test::await;
using TestServer = kivo::api::testing::Server;

namespace {
const char* kSegments = R"({"result": [
    {"body_segment_id": 2, "status": "RED", "label": "Shoulders", "prescribed_execises": [
        {"id": 201, "name": "Wall Angels", "is_bilateral": false, "exercise_cues": []}]},
    {"body_segment_id": 1, "status": "GREEN", "label": "Neck", "prescribed_execises": []}]})";

template <typename T>
std::string failureOf(QCoro::Task<T>&& task) {
    try {
        await(std::move(task));
        return "no failure";
    } catch (const ApiClientError& e) {
        return e.cause();
    } catch (const std::exception& e) {
        return std::string("other failure: ") + e.what();
    }
}
}  // namespace

TEST(PrescriptionsResource, SegmentsRequestCarriesTheUserAndExcludesEquipment) {
    TestServer server;
    server.getFixed("/api/v1/body_segments/body_segment_exercises", 200, kSegments);
    KivoApi api("key", server.baseUrl() + "/base");

    const auto segments = await(api.prescriptionsResource().getBodySegmentExercises("user 7"));

    ASSERT_EQ(server.requestCount(), 1u);
    const auto r = server.requests().front();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/api/v1/body_segments/body_segment_exercises");
    EXPECT_EQ(r.rawQuery, "user_id=user%207&exclude_all_equipment=true");
    EXPECT_EQ(r.header("Authorization"), "Apikey key");
    // The resource keeps every segment; dropping the empty ones is the repository's rule.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].prescribedExercises.at(0).name, "Wall Angels");
    EXPECT_TRUE(segments[1].prescribedExercises.empty());
}

struct SegmentsFailureCase {
    const char* name;
    int status;
    std::string body;
    std::string message;
};

void PrintTo(const SegmentsFailureCase& c, std::ostream* os) { *os << c.name; }

class PrescriptionsSegmentsFailure : public ::testing::TestWithParam<SegmentsFailureCase> {};

TEST_P(PrescriptionsSegmentsFailure, RaisesTheLabelledMessage) {
    const auto& c = GetParam();
    TestServer server;
    server.getFixed(".*", c.status, c.body);
    KivoApi api("key", server.baseUrl());
    EXPECT_EQ(failureOf(api.prescriptionsResource().getBodySegmentExercises("u")), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrescriptionsSegmentsFailure,
    ::testing::Values(
        SegmentsFailureCase{"status", 500, "down",
                    "GET /body_segments/body_segment_exercises returned status 500 with the "
                    "following response: \"down\""},
        SegmentsFailureCase{"no_result", 200, R"({"data": []})",
                    "GET /body_segments/body_segment_exercises returned invalid response "
                    "\"{\"data\": []}\""},
        SegmentsFailureCase{"result_object", 200, R"({"result": {}})",
                    "GET /body_segments/body_segment_exercises returned invalid response "
                    "\"{\"result\": {}}\""},
        SegmentsFailureCase{"bad_segment", 200, R"({"result": [{"label": "Neck"}]})",
                    "GET /body_segments/body_segment_exercises returned invalid response "
                    "\"{\"result\": [{\"label\": \"Neck\"}]}\""},
        SegmentsFailureCase{"not_json", 200, "<html>",
                    "GET /body_segments/body_segment_exercises returned invalid response "
                    "\"<html>\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrescriptionsResource, OneExerciseByIdAnd404IsAbsent) {
    TestServer server;
    server.getFixed("/api/v1/partner_exercises/207", 200,
                    R"({"result": {"id": 207, "name": "Child's Pose", "is_bilateral": false,
                        "recommended_duration": 45, "exercise_cues": []}})");
    server.getFixed("/api/v1/partner_exercises/9", 404, R"({"error": "no exercise"})");
    KivoApi api("key", server.baseUrl());

    const auto found = await(api.prescriptionsResource().getPrescribedExercise(207));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->recommendedDuration, 45);
    EXPECT_FALSE(await(api.prescriptionsResource().getPrescribedExercise(9)));
    EXPECT_EQ(server.requests().front().rawQuery, "");
}

TEST(PrescriptionsResource, ExerciseFailuresNameThePathWithTheId) {
    TestServer server;
    server.getFixed("/api/v1/partner_exercises/5", 500, "oops");
    server.getFixed("/api/v1/partner_exercises/6", 200, R"({"result": []})");
    KivoApi api("key", server.baseUrl());
    EXPECT_EQ(failureOf(api.prescriptionsResource().getPrescribedExercise(5)),
              "GET /api/v1/partner_exercises/5 returned status 500 with the following response: "
              "\"oops\"");
    EXPECT_EQ(failureOf(api.prescriptionsResource().getPrescribedExercise(6)),
              "GET /api/v1/partner_exercises/6 returned invalid response \"{\"result\": []}\"");
}

TEST(ReliefResource, FirstRequestPostsNodeZeroWithoutAnswers) {
    TestServer server;
    server.postFixed("/api/v1/relief/3/next_page", 200,
                     R"({"result": {"node_id": 4, "page": {"type": "Assessment", "id": 10}}})");
    KivoApi api("key", server.baseUrl());

    const auto response = await(api.reliefResource().nextPage({}, 0, 3));

    EXPECT_EQ(response, (ReliefResponse{.nodeId = 4, .page = Page{PageType::assessment, 10}}));
    const auto r = server.requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, R"({"current_node":0,"assessment_values":{}})");
    EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.header("Authorization"), "Apikey key");
}

TEST(ReliefResource, AnswersAreSentAsTexts) {
    TestServer server;
    server.postFixed(".*", 200, R"({"result": {}})");
    KivoApi api("key", server.baseUrl());
    const auto end = await(api.reliefResource().nextPage(
        {{"10", "{left_value: 2, right_value: 4}"}, {"13", "Moderate"}}, 4, 1));
    EXPECT_EQ(end, ReliefResponse{});
    EXPECT_EQ(server.requests().front().body,
              R"({"current_node":4,"assessment_values":{"10":"{left_value: 2, right_value: 4}","13":"Moderate"}})");
}

TEST(ReliefResource, FailuresCarryThePlaceholderLabel) {
    TestServer server;
    server.postFixed("/api/v1/relief/1/next_page", 400, R"({"error": "no node"})");
    server.postFixed("/api/v1/relief/2/next_page", 200,
                     R"({"result": {"node_id": 1, "page": {"type": "prescription", "id": 1}}})");
    server.postFixed("/api/v1/relief/3/next_page", 200, R"({"result": null})");
    KivoApi api("key", server.baseUrl());
    EXPECT_EQ(failureOf(api.reliefResource().nextPage({}, 0, 1)),
              "POST /api/v1/relief/:reliefId/next_page returned status 400 with the following "
              "response: \"{\"error\": \"no node\"}\"");
    EXPECT_EQ(failureOf(api.reliefResource().nextPage({}, 0, 2)),
              "POST /api/v1/relief/:reliefId/next_page returned invalid response "
              "\"{\"result\": {\"node_id\": 1, \"page\": {\"type\": \"prescription\", \"id\": 1}}}\"");
    EXPECT_EQ(failureOf(api.reliefResource().nextPage({}, 0, 3)),
              "POST /api/v1/relief/:reliefId/next_page returned invalid response "
              "\"{\"result\": null}\"");
}

TEST(ReliefResource, ClientMayGoWhileTheRequestRuns) {
    TestServer server;
    server.post(".*", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        res.set_content(R"({"result": {"node_id": 2}})", "application/json");
    });
    auto api = std::make_unique<KivoApi>("key", server.baseUrl());
    auto task = api->reliefResource().nextPage({{"1", "a"}}, 1, 1);
    api.reset();
    EXPECT_EQ(await(std::move(task)).nodeId, 2);
}

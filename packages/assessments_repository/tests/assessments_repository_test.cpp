#include "assessments_repository/assessments_repository.h"

#include "kivo_api/kivo_api.h"
#include "kivo_api/resources/assessments_resource.h"

#include "qt_test_helpers.h"
#include "closed_port.h"
#include "test_server.h"
#include "wire_json.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace kivo::assessments;
using kivo::api::ApiClientError;
using kivo::api::Assessment;
using kivo::api::KivoApi;
using kivo::api::ordered_json;
using kivo::test::await;

namespace {

class Server : public kivo::test::TestServer {
public:
    Server() { raw().set_keep_alive_max_count(1); }
};

using kivo::test::wire::envelope;

ordered_json assessment(std::int64_t id, std::optional<std::int64_t> series,
                        const std::string& thumbnail = "thumb.png") {
    return kivo::test::wire::assessment({.id = id, .label = "A" + std::to_string(id), .seriesId = series,
                                         .description = "d" + std::to_string(id), .thumbnail = thumbnail});
}

ordered_json serie(std::int64_t id) { return kivo::test::wire::serie(id, "S" + std::to_string(id), id * 10, "sd", "s.png"); }

ordered_json category(std::int64_t id, ordered_json series) {
    return kivo::test::wire::category(id, "C" + std::to_string(id), 9 - id, series);
}

ordered_json userValue(std::int64_t assessmentId) { return kivo::test::wire::userValue(assessmentId, "u"); }

// Serves the three GET endpoints; the user-values endpoint can fail on its nth call.
struct Backend {
    Server server;
    std::atomic<int> userValueCalls{0};
    int failUserValuesCall = 0;

    Backend(ordered_json assessments, ordered_json categories, ordered_json values) {
        server.getFixed("/api/v1/assessments", 200, envelope(assessments));
        server.getFixed("/api/v1/assessments_dimensions", 200,
                        envelope({{"assessment_series", ordered_json::array()},
                                  {"assessment_categories", categories}}));
        server.get("/api/v1/assessment_values",
                   [this, body = envelope(values)](const httplib::Request&, httplib::Response& res) {
                       if (++userValueCalls == failUserValuesCall) {
                           res.status = 500;
                           res.set_content("down", "text/plain");
                       } else {
                           res.set_content(body, "application/json");
                       }
                   });
    }
    AssessmentsRepository repository() const {
        return AssessmentsRepository(std::make_shared<KivoApi>("key", server.baseUrl()));
    }
};

template <typename Failure, typename Task>
void expectFailure(Task&& task) {
    try {
        await(std::forward<Task>(task));
        ADD_FAILURE() << "no failure";
    } catch (const Failure&) {
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other failure: " << e.what();
    }
}

}  // namespace

TEST(AssessmentsRepository, CategoriesMakeFourRequestsInOrderWithTheUserId) {
    Backend backend(ordered_json::array({assessment(1, 5), assessment(2, std::nullopt)}),
                    ordered_json::array({category(1, ordered_json::array({serie(5)}))}),
                    ordered_json::array({userValue(1)}));
    const auto categories = await(backend.repository().getAssessmentCategories("user 7"));

    const auto requests = backend.server.requests();
    ASSERT_EQ(requests.size(), 4u);
    const char* paths[] = {"/api/v1/assessments", "/api/v1/assessment_values",
                           "/api/v1/assessments_dimensions", "/api/v1/assessment_values"};
    const char* queries[] = {"", "user_id=user%207", "", "user_id=user%207"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].path, paths[i]) << i;
        EXPECT_EQ(requests[i].rawQuery, queries[i]) << i;
        EXPECT_EQ(requests[i].header("Authorization"), "Apikey key");
    }

    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0], (AssessmentCategory{.id = 1, .name = "C1", .order = 8, .assessmentInfos = {
        {.id = 5, .name = "S5", .order = 50, .description = "sd", .thumbnailUrl = "s.png",
         .isComplete = true, .serieId = 5, .assessmentId = std::nullopt}}}));
    ASSERT_EQ(categories[0].assessmentInfos[0].assessments.size(), 1u);
    EXPECT_EQ(categories[0].assessmentInfos[0].assessments[0].id, 1);
    EXPECT_TRUE(categories[0].assessmentInfos[0].assessments[0].hasUserData);
}

// Which failure each fault of the backend maps to.
TEST(AssessmentsRepository, FailureMappingTable) {
    ordered_json badType = assessment(2, 5);
    badType["assessment_type"] = "Slider";
    struct Case {
        const char* what;
        ordered_json assessments;
        int failUserValuesCall;
        std::function<void(const AssessmentsRepository&)> expect;
    };
    const Case cases[] = {
        {"user values failing first: categories", ordered_json::array({assessment(1, 5)}), 1,
         [](const auto& r) { expectFailure<GetAssessmentsFailure>(r.getAssessmentCategories("u")); }},
        {"user values failing second: categories", ordered_json::array({assessment(1, 5)}), 2,
         [](const auto& r) { expectFailure<GetAssessmentCategoriesFailure>(r.getAssessmentCategories("u")); }},
        {"user values failing: list", ordered_json::array({assessment(1, 5)}), 1,
         [](const auto& r) { expectFailure<GetAssessmentsFailure>(r.getAssessments("u")); }},
        {"unreadable catalogue entry: list", ordered_json::array({assessment(1, 5), badType}), 0,
         [](const auto& r) { expectFailure<GetAssessmentsFailure>(r.getAssessments("u")); }},
        {"unreadable catalogue entry: categories", ordered_json::array({assessment(1, 5), badType}), 0,
         [](const auto& r) { expectFailure<GetAssessmentsFailure>(r.getAssessmentCategories("u")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Backend backend(c.assessments, ordered_json::array(), ordered_json::array());
        backend.failUserValuesCall = c.failUserValuesCall;
        c.expect(backend.repository());
    }
}

TEST(AssessmentsRepository, UserValuesFailingSecondIsGetAssessmentCategoriesFailure) {
    Backend backend(ordered_json::array({assessment(1, 5)}), ordered_json::array(),
                    ordered_json::array());
    backend.failUserValuesCall = 2;
    try {
        await(backend.repository().getAssessmentCategories("u"));
        FAIL() << "no failure";
    } catch (const GetAssessmentCategoriesFailure& failure) {
        // The client error stays reachable as the cause.
        try {
            std::rethrow_if_nested(failure);
            FAIL() << "no cause";
        } catch (const ApiClientError& cause) {
            EXPECT_EQ(cause.cause(),
                      "GET /api/v1/assessment_values returned status 500 with the following "
                      "response: \"down\"");
        }
    }
}

TEST(AssessmentsRepository, GetAssessmentsMarksAnsweredOnes) {
    Backend backend(ordered_json::array({assessment(1, 5), assessment(2, 5), assessment(3, 6)}),
                    ordered_json::array(), ordered_json::array({userValue(3), userValue(1)}));
    const auto list = await(backend.repository().getAssessments("u"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].hasUserData);
    EXPECT_FALSE(list[1].hasUserData);
    EXPECT_TRUE(list[2].hasUserData);
    EXPECT_EQ(backend.server.requestCount(), 2u);
}

TEST(AssessmentsRepository, GetAssessment) {
    Server server;
    server.getFixed("/api/v1/assessments/7", 200, envelope(assessment(7, 5)));
    server.getFixed("/api/v1/assessments/8", 404, "");
    server.getFixed("/api/v1/assessments/9", 200, "");
    server.getFixed("/api/v1/assessments/10", 503, "busy");
    AssessmentsRepository repository(std::make_shared<KivoApi>("key", server.baseUrl()));
    EXPECT_EQ(await(repository.getAssessment(7)).label, "A7");
    // Not found, an empty body, a server error: each is GetAssessmentFailure.
    for (std::int64_t id : {8, 9, 10}) {
        SCOPED_TRACE(id);
        expectFailure<GetAssessmentFailure>(repository.getAssessment(id));
    }
}

TEST(AssessmentsRepository, TransportFailuresPassThrough) {
    const kivo::test::ClosedPort gone;
    AssessmentsRepository repository(std::make_shared<KivoApi>("key", gone.baseUrl()));
    expectFailure<kivo::api::TransportError>(repository.getAssessment(1));
    expectFailure<kivo::api::TransportError>(repository.getAssessmentCategories("u"));
}

TEST(AssessmentsRepository, BilateralSubmissionBody) {
    Server server;
    server.postFixed("/api/v1/assessment_values", 200, "");
    AssessmentsRepository repository(std::make_shared<KivoApi>("key", server.baseUrl()));
    await(repository.submitAssessmentValue(
        "user-1", {{12, kivo::api::SidedAssessmentValue{.leftValue = "2", .rightValue = "4"}}}));
    const auto r = server.requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/api/v1/assessment_values");
    EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.body,
              R"([{"user_id":"user-1","assessment_values":{"12":{"left_value":"2","right_value":"4"}}}])");
}

TEST(AssessmentsRepository, FailedSubmissionIsSubmitAssessmentValue) {
    Server server;
    server.postFixed("/api/v1/assessment_values", 422, "bad");
    auto client = std::make_shared<KivoApi>("key", server.baseUrl());
    try {
        await(client->assessmentsResource().submitAssessmentValue({{1, std::string("3")}}, "u"));
        FAIL() << "no failure";
    } catch (const ApiClientError& e) {
        EXPECT_EQ(e.cause(),
                  "POST /api/v1/assessment_values returned status 422 with the following "
                  "response: \"bad\"");
    }
    expectFailure<SubmitAssessmentValue>(
        AssessmentsRepository(client).submitAssessmentValue("u", {{1, std::string("3")}}));
}

TEST(AssessmentsResource, LabelsOfTheReadEndpoints) {
    Server server;
    server.getFixed("/api/v1/assessments", 200, R"({"result":{}})");
    server.getFixed("/api/v1/assessments/4", 500, "x");
    server.getFixed("/api/v1/assessments_dimensions", 500, "y");
    server.getFixed("/api/v1/assessment_values", 200, R"({"result":[{"id":1}]})");
    KivoApi api("key", server.baseUrl());
    const auto& resource = api.assessmentsResource();
    auto causeOf = [](auto task) -> std::string {
        try {
            await(std::move(task));
            return "";
        } catch (const ApiClientError& e) {
            return e.cause();
        }
    };
    EXPECT_EQ(causeOf(resource.getAssessments()),
              R"(GET /assessments returned invalid response "{"result":{}}")");
    EXPECT_EQ(causeOf(resource.getAssessment(4)),
              "GET /assessments/4 returned status 500 with the following response: \"x\"");
    EXPECT_EQ(causeOf(resource.getAssessmenstDimensions()),
              "GET /api/v1/assessment_values returned status 500 with the following response: "
              "\"y\"");
    EXPECT_EQ(causeOf(resource.getUserAssessmentsValues("u")),
              R"(GET /api/v1/assessment_values returned invalid response "{"result":[{"id":1}]}")");
}

TEST(AssessmentsRepository, RequestOutlivesTheRepositoryAndClient) {
    Backend backend(ordered_json::array({assessment(1, 5)}), ordered_json::array(),
                    ordered_json::array());
    auto repository = std::make_unique<AssessmentsRepository>(backend.repository());
    auto pending = repository->getAssessmentCategories("u");
    repository.reset();  // new module keys rebuilt the repository meanwhile
    EXPECT_EQ(await(std::move(pending)).size(), 1u);
}

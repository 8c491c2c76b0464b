// The workout repository against a real HTTP server on 127.0.0.1: paths, queries in order
// and percent-encoded, the records read, and the texts its failures carry.

#include "workout_repository/workout_repository.h"

#include "workout_fixtures.h"

#include "kivo_api/envelope_client.h"

#include "qt_test_helpers.h"
#include "test_server.h"

#include <gtest/gtest.h>

using namespace kivo::workout;
using kivo::api::EnvelopeClient;
using kivo::test::await;
using kivo::test::TestServer;

namespace {

// Connections are not kept: the server stops at once at the end of a test.
class Server : public TestServer {
public:
    // With a maximum of one, every request gets a connection of its own, so a test that makes two
    // calls connects twice.
    Server() { raw().set_keep_alive_max_count(1); }
};

// The lambda holds its own copy of the shared pointer, so the client outlives this function and
// every operation of the returned repository gets the same one. The default key is what reappears
// as "Apikey secret" in the header check.
WorkoutRepository repositoryFor(const TestServer& server, std::string key = "secret") {
    auto client = std::make_shared<const EnvelopeClient>(key, server.baseUrl());
    return WorkoutRepository([client] { return client; });
}

// The caller's text, or "" when the operation succeeded.
template <typename T>
std::string failureOf(QCoro::Task<T>&& task) {
    try {
        // Waiting on the task rethrows whatever it ended with, which is how a failure reaches the
        // handlers below. The value of a successful task is dropped.
        await(std::move(task));
        return "";
    } catch (const kivo::api::Exception& e) {
        return e.what();
    } catch (const std::exception& e) {
        // The prefix makes a wrong exception type visible: even with the right text, the result no
        // longer equals the expected string.
        return std::string("not a plain exception: ") + e.what();
    }
}

}  // namespace

TEST(WorkoutRepository, EquipmentInArrayOrderWithTheKeyHeader) {
    Server server;
    server.getFixed("/api/v1/exercises/equipment", 200,
                    R"({"success": true, "result": [{"id": 7, "label": "Yoga Mat"}, {"id": 3, "label": "Kettlebell"}]})");
    const auto equipment = await(repositoryFor(server).fetchEquipment());
    // The ids come as 7 and then 3, so a repository that sorted by id would fail here.
    EXPECT_EQ(equipment, (std::vector<Equipment>{{7, "Yoga Mat"}, {3, "Kettlebell"}}));
    const auto r = server.requests().at(0);
    EXPECT_EQ(r.rawQuery, "");
    EXPECT_EQ(r.header("authorization"), "Apikey secret");
}

TEST(WorkoutRepository, EmptyEquipmentListIsNoFailure) {
    Server server;
    server.getFixed(".*", 200, R"({"success": true, "result": []})");
    EXPECT_TRUE(await(repositoryFor(server).fetchEquipment()).empty());
}

TEST(WorkoutRepository, TemplateAttributes) {
    Server server;
    server.getFixed("/api/v1/workout_templates/attributes", 200,
                    R"({"success": true, "result": {"Modality": ["Strength", "Cardio"], "Duration": [15, 30, 45], "Area_of_body": ["Core"]}})");
    EXPECT_EQ(await(repositoryFor(server).fetchTemplateAttributes()),
              (TemplateAttributes{{"Strength", "Cardio"}, {15, 30, 45}, {"Core"}}));
}

TEST(WorkoutRepository, PregeneratedSendsTagsOnlyWhenGiven) {
    Server server;
    server.getFixed("/api/v1/workout_templates/list", 200,
                    R"({"success": true, "result": [{"id": 301, "name": "Core Crusher", "num_exercises": 5, "modality": "Strength", "duration": 10, "tags": ["core"]}]})");
    const auto repository = repositoryFor(server);
    const auto templates = await(repository.getPregeneratedWorkouts("user 1", std::nullopt));
    // This has to stop the test, because the next lines index element 0.
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].name, "Core Crusher");
    EXPECT_EQ(templates[0].tags, std::vector<std::string>{"core"});
    // Only the query of this second call matters, so its result is not looked at.
    await(repository.getPregeneratedWorkouts("user 1", "recommended"));
    const auto requests = server.requests();
    // The space must arrive as %20, not as a plus sign, and an absent tag leaves out the whole
    // parameter instead of sending an empty "tags=".
    EXPECT_EQ(requests.at(0).rawQuery, "user_id=user%201");
    EXPECT_EQ(requests.at(1).rawQuery, "user_id=user%201&tags=recommended");
}

TEST(WorkoutRepository, TemplateGenerationPathAndSingleUserKey) {
    Server server;
    // The pattern answers any path, so a wrong one shows up in the path comparison below and not
    // as a failed call.
    server.getFixed(".*", 200, successEnvelope(sampleWorkoutJson()));
    const Workout w = await(repositoryFor(server).getWorkout("demo-user", 42));
    // The expected value comes from the same fromJson, so this checks that the envelope is
    // unwrapped and its result handed over; it does not check how single fields are read.
    EXPECT_EQ(w, Workout::fromJson(sampleWorkoutJson()));
    const auto r = server.requests().at(0);
    EXPECT_EQ(r.path, "/api/v1/workout_templates/42/generate_workout");
    EXPECT_EQ(r.rawQuery, "user_id=demo-user");
}

TEST(WorkoutRepository, AttributesGenerationSendsTheMapInOrderPercentEncoded) {
    Server server;
    server.getFixed(".*", 200, successEnvelope(sampleWorkoutJson()));
    // The keys are deliberately not alphabetical: a sorted container on the way would put
    // area_of_body before duration and change the query. The ampersand in "u&1" must become %26,
    // or the server would see user_id=u followed by a separate parameter named 1. The brackets in
    // the keys are encoded too, as %5B and %5D.
    await(repositoryFor(server).getWorkoutFromAttributes({{"duration", "30"},
                                                          {"area_of_body", "Lower Body"},
                                                          {"modality", "Strength"},
                                                          {"user_id", "u&1"},
                                                          {"available_equipment[3]", "3"},
                                                          {"available_equipment[7]", "7"}}));
    const auto r = server.requests().at(0);
    EXPECT_EQ(r.path, "/api/v1/workout_templates/generate_workout_from_attributes");
    EXPECT_EQ(r.rawQuery,
              "duration=30&area_of_body=Lower%20Body&modality=Strength&user_id=u%261"
              "&available_equipment%5B3%5D=3&available_equipment%5B7%5D=7");
}

// The start of the name picks the operation to run, and the whole name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct FailureCase {
    const char* name;
    int status;
    std::string body;
    std::string failure;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name << ": " << c.status << " " << c.body << " -> " << c.failure;
}

class WorkoutRepositoryFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(WorkoutRepositoryFailure, EveryOperationFailsWithAPlainException) {
    const auto& c = GetParam();
    Server server;
    server.getFixed(".*", c.status, c.body);
    const auto repository = repositoryFor(server);
    const std::string name = c.name;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // "attributes" stands for fetching the template attributes; generating a workout from
    // attributes uses "generation".
    if (name.rfind("equipment", 0) == 0) {
        EXPECT_EQ(failureOf(repository.fetchEquipment()), c.failure);
    } else if (name.rfind("attributes", 0) == 0) {
        EXPECT_EQ(failureOf(repository.fetchTemplateAttributes()), c.failure);
    } else if (name.rfind("list", 0) == 0) {
        EXPECT_EQ(failureOf(repository.getPregeneratedWorkouts("u", std::nullopt)), c.failure);
    } else if (name.rfind("template", 0) == 0) {
        EXPECT_EQ(failureOf(repository.getWorkout("u", 42)), c.failure);
    } else {
        // Any name without one of the four prefixes above lands here, including a misspelled one.
        EXPECT_EQ(failureOf(repository.getWorkoutFromAttributes({{"user_id", "u"}})), c.failure);
    }
}

// An unsuccessful envelope gives the doubled "Exception: Exception: ", followed by its
// error_message or, when that is missing or null, "Error" and the operation's name. Failures of
// transport or parsing carry the prefix once. With status 404 the status and path are reported and
// the body's "gone" is not. Key errors name the full path to the value, as in result[0].label.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkoutRepositoryFailure,
    testing::Values(
        FailureCase{"equipment_unsuccessful", 200, R"({"success": false})",
                    "Exception: Exception: Error fetchEquipment"},
        FailureCase{"attributes_unsuccessful", 200, R"({"success": false, "error_message": null})",
                    "Exception: Exception: Error fetchTemplateAttributes"},
        FailureCase{"list_unsuccessful", 200, R"({"success": false})",
                    "Exception: Exception: Error getPregeneratedWorkouts"},
        FailureCase{"template_unsuccessful", 200, R"({"success": false})",
                    "Exception: Exception: Error getWorkout"},
        FailureCase{"generation_unsuccessful_with_message", 200,
                    R"({"success": false, "error_message": "No workout matches"})",
                    "Exception: Exception: No workout matches"},
        FailureCase{"generation_unsuccessful", 200, R"({"success": false})",
                    "Exception: Exception: Error getWorkoutFromAttributes"},
        FailureCase{"attributes_lower_case_key", 200,
                    R"({"success": true, "result": {"modality": [], "Duration": [], "Area_of_body": []}})",
                    "Exception: Missing required key \"Modality\""},
        FailureCase{"attributes_result_is_a_list", 200, R"({"success": true, "result": []})",
                    "Exception: Expected a JSON object, found array"},
        FailureCase{"equipment_element_unreadable", 200, R"({"success": true, "result": [{"id": 1}]})",
                    "Exception: Missing required key \"result[0].label\""},
        FailureCase{"generation_body_without_name", 200,
                    R"({"success": true, "result": {"id": 1, "partner_id": 1, "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-01T00:00:00Z", "workout_template_body": {"workout_blocks": [], "workout_duration": 10, "workout_modality": "x", "workout_description": "", "workout_area_of_body": ""}}})",
                    "Exception: Missing required key \"workout_template_body.workout_name\""},
        FailureCase{"template_not_found", 404, R"({"success": false, "error_message": "gone"})",
                    "Exception: HTTP status 404 for GET /api/v1/workout_templates/42/generate_workout"},
        FailureCase{"list_not_json", 200, "<html>",
                    "Exception: Invalid JSON: parse error at line 1, column 1: syntax error while "
                    "parsing value - invalid literal; last read: '<'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkoutRepository, NoConnectionAndNoClientArePlainExceptions) {
    int port = 0;
    {
        // The server lives only to obtain a port that was just in use. It ends with this block, so
        // nothing listens there when the request is made, and the number is kept outside.
        Server gone;
        port = gone.port();
    }
    auto client = std::make_shared<const EnvelopeClient>("k", "http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(failureOf(WorkoutRepository([client] { return client; }).fetchEquipment()),
              "Exception: Connection refused");
    // The client could not be made (a base URL that is no URL): the operation fails as well.
    const WorkoutRepository broken([]() -> std::shared_ptr<const EnvelopeClient> {
        // This is a standard exception, not the API's own type. If it came through unconverted,
        // failureOf would return it with "not a plain exception: " in front and the comparison
        // below would fail.
        throw std::invalid_argument("Invalid base URL");
    });
    EXPECT_EQ(failureOf(broken.getWorkout("u", 1)), "Exception: Invalid base URL");
}

TEST(WorkoutRepository, TakesTheClientOfTheMomentAtEveryOperation) {
    Server first, second;
    for (auto* s : {&first, &second}) s->getFixed(".*", 200, R"({"success": true, "result": []})");
    std::shared_ptr<const EnvelopeClient> current = std::make_shared<EnvelopeClient>("a", first.baseUrl());
    // The capture is by reference so that the assignment below reaches the repository; a copy
    // would keep handing out the first client. It also means that current must outlive the
    // repository.
    const WorkoutRepository repository([&current] { return current; });
    await(repository.fetchEquipment());
    current = std::make_shared<EnvelopeClient>("b", second.baseUrl());
    await(repository.fetchEquipment());
    // The count stays at one after both fetches, which shows that the second did not go to the
    // first server.
    EXPECT_EQ(first.requestCount(), 1u);
    // A missing request must end the test here, before element 0 is read.
    ASSERT_EQ(second.requestCount(), 1u);
    EXPECT_EQ(second.requests()[0].header("authorization"), "Apikey b");
}

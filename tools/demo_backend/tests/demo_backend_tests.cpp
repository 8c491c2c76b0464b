// The reference backend in-process on a free port, spoken to over real HTTP.

#include "demo_backend/catalogue.h"
#include "demo_backend/server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using kivo::demo::DemoServer;
using kivo::demo::ServerOptions;

const httplib::Headers kAuth = {{"Authorization", "Apikey demo-key"}};

class DemoBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        mediaDir_ = fs::temp_directory_path() / ("kivo-demo-media-" + std::to_string(rd()));
        fs::create_directories(mediaDir_ / "video");
        ServerOptions options;
        options.mediaDir = mediaDir_.string();
        server_ = std::make_unique<DemoServer>(options);
        port_ = server_->start(0);
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_read_timeout(10, 0);
    }
    void TearDown() override {
        client_.reset();
        server_.reset();
        fs::remove_all(mediaDir_);
    }

    json getJson(const std::string& path, int expectedStatus = 200, const httplib::Headers& headers = kAuth) {
        auto res = client_->Get(path.c_str(), headers);
        EXPECT_TRUE(res) << path;
        if (!res) return nullptr;
        EXPECT_EQ(res->status, expectedStatus) << path << ": " << res->body;
        return json::parse(res->body);
    }
    json postJson(const std::string& path, const json& body, int expectedStatus = 200) {
        auto res = client_->Post(path.c_str(), kAuth, body.dump(), "application/json");
        EXPECT_TRUE(res) << path;
        if (!res) return nullptr;
        EXPECT_EQ(res->status, expectedStatus) << path << ": " << res->body;
        return json::parse(res->body);
    }

    // The completion mark of each series entry, as the assessment list derives it.
    std::map<int, bool> seriesComplete(const std::string& user) {
        const json assessments = getJson("/api/v1/assessments")["result"];
        const json values = getJson("/api/v1/assessment_values?user_id=" + user)["result"];
        const json dims = getJson("/api/v1/assessments_dimensions")["result"];
        std::set<int> answered;
        for (const auto& v : values) answered.insert(v["assessment_id"].get<int>());
        std::map<int, bool> out;
        for (const auto& category : dims["assessment_categories"]) {
            for (const auto& serie : category["assessment_series"]) {
                bool complete = false;
                for (const auto& a : assessments) {
                    if (a["assessment_series_id"] == serie["id"] && answered.count(a["id"].get<int>())) complete = true;
                }
                out[serie["id"].get<int>()] = complete;
            }
        }
        return out;
    }

    fs::path mediaDir_;
    std::unique_ptr<DemoServer> server_;
    int port_ = 0;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(DemoBackendTest, ApiKeyIsCheckedInBothHeaderSpellings) {
    struct Case {
        const char* name;
        httplib::Headers headers;
        int status;
    };
    const std::vector<Case> cases = {
        {"capitalised", {{"Authorization", "Apikey demo-key"}}, 200},
        {"lower case", {{"authorization", "Apikey demo-key"}}, 200},
        {"wrong key", {{"Authorization", "Apikey other"}}, 401},
        {"wrong scheme", {{"Authorization", "Bearer demo-key"}}, 401},
        {"missing", {}, 401},
    };
    for (const auto& c : cases) {
        for (const std::string path : {"/api/v1/assessments", "/api/v1/exercises/equipment"}) {
            SCOPED_TRACE(std::string(c.name) + " " + path);
            const json body = getJson(path, c.status, c.headers);
            if (c.status == 401 && path == "/api/v1/exercises/equipment") {
                EXPECT_EQ(body["success"], false);
                EXPECT_TRUE(body["error_message"].is_string());
            }
        }
    }
    // The request log never shows the key itself.
    const json log = getJson("/__control/log")["result"];
    ASSERT_FALSE(log.empty());
    for (const auto& entry : log) {
        EXPECT_EQ(entry.dump().find("demo-key"), std::string::npos) << entry.dump();
    }
    EXPECT_NE(log[0]["headers"].dump().find("Apikey ***"), std::string::npos);
}

TEST_F(DemoBackendTest, SubmittedAnswersComeBackAndMarkTheirSeriesComplete) {
    const std::string user = "round-trip-user";
    EXPECT_TRUE(getJson("/api/v1/assessment_values?user_id=" + user)["result"].empty());
    EXPECT_FALSE(seriesComplete(user).at(101));

    // A refused answer stores nothing, not even the valid answer beside it.
    postJson("/api/v1/assessment_values",
             json::array({{{"user_id", user}, {"assessment_values", {{"1", "4"}, {"2", "not-a-value"}}}}}), 400);
    EXPECT_TRUE(getJson("/api/v1/assessment_values?user_id=" + user)["result"].empty());

    postJson("/api/v1/assessment_values",
             json::array({{{"user_id", user},
                           {"assessment_values", {{"2", {{"left_value", "3"}, {"right_value", "4"}}}}}}}));
    const json values = getJson("/api/v1/assessment_values?user_id=" + user)["result"];
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0]["assessment_id"], 2);
    EXPECT_EQ(values[0]["user_id"], user);
    EXPECT_TRUE(values[0]["id"].is_number_integer());
    EXPECT_TRUE(values[0]["kivo_user_id"].is_number_integer());
    EXPECT_TRUE(values[0]["partner_id"].is_number_integer());
    EXPECT_TRUE(values[0]["value"].is_null());
    EXPECT_EQ(values[0]["left_value"], "3");
    EXPECT_EQ(values[0]["right_value"], "4");

    const auto marks = seriesComplete(user);
    EXPECT_TRUE(marks.at(101));
    EXPECT_FALSE(marks.at(102));
    EXPECT_FALSE(marks.at(104));

    // The answer now drives the health data: an ankle flag and a score.
    const json flags = getJson("/api/v1/body_segments/user_body_flags?user_id=" + user)["result"];
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0]["label"], "Ankles");
    EXPECT_EQ(flags[0]["status"], "GREEN");
    EXPECT_TRUE(getJson("/api/v1/movement_health/score?user_id=" + user)["result"]["movement_health_score"]
                    .is_number_integer());
}

TEST_F(DemoBackendTest, SampleUserHasFlagsAndPrescriptions) {
    const json flags = getJson("/api/v1/body_segments/user_body_flags?user_id=demo-user")["result"];
    EXPECT_GT(flags.size(), 4u);
    std::set<std::string> statuses;
    for (const auto& f : flags) statuses.insert(f["status"].get<std::string>());
    EXPECT_EQ(statuses, (std::set<std::string>{"GREEN", "YELLOW", "RED"}));

    const json segments =
        getJson("/api/v1/body_segments/body_segment_exercises?user_id=demo-user&exclude_all_equipment=true")["result"];
    int withExercises = 0, empty = 0;
    std::size_t exercises = 0;
    for (const auto& s : segments) {
        const auto& list = s["prescribed_execises"];
        (list.empty() ? empty : withExercises)++;
        exercises += list.size();
        for (const auto& e : list) {
            EXPECT_TRUE(e["recommended_duration"].is_number_integer());
            EXPECT_EQ(e["exercise_video"].get<std::string>().rfind(server_->baseUrl() + "/media/", 0), 0u);
            EXPECT_FALSE(e["exercise_audio_name"].get<std::string>().empty());
            EXPECT_FALSE(e["exercise_cues"].empty());
            // Each prescribed exercise can be fetched on its own.
            EXPECT_EQ(getJson("/api/v1/partner_exercises/" + std::to_string(e["id"].get<int>()))["result"], e);
        }
    }
    EXPECT_GE(withExercises, 3);
    EXPECT_GE(empty, 1);
    EXPECT_GE(exercises, 8u);
    getJson("/api/v1/partner_exercises/99999", 404);
}

TEST_F(DemoBackendTest, MediaAnswersRangeRequests) {
    std::string bytes(1000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    std::ofstream(mediaDir_ / "video" / "clip.mp4", std::ios::binary) << bytes;

    auto part = client_->Get("/media/video/clip.mp4", {{"Range", "bytes=100-199"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, bytes.substr(100, 100));
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-199/1000");
    EXPECT_EQ(part->get_header_value("Content-Type"), "video/mp4");

    auto tail = client_->Get("/media/video/clip.mp4", {{"Range", "bytes=990-"}});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->body, bytes.substr(990));

    auto whole = client_->Get("/media/video/clip.mp4");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, bytes);

    for (const char* bad : {"/media/video/missing.mp4", "/media/../etc/passwd", "/media/video/%2e%2e/clip.mp4"}) {
        auto res = client_->Get(bad);
        ASSERT_TRUE(res) << bad;
        EXPECT_EQ(res->status, 404) << bad;
    }
}

TEST_F(DemoBackendTest, FaultsChangeTheAnswerOfOnePath) {
    const json normal = getJson("/api/v1/assessments");

    postJson("/__control/fault", {{"path", "/api/v1/assessments"}, {"status", 500}, {"body", "boom"}, {"times", 1}});
    auto failed = client_->Get("/api/v1/assessments", kAuth);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    EXPECT_EQ(failed->body, "boom");
    EXPECT_EQ(getJson("/api/v1/assessments"), normal);  // used up after one time

    postJson("/__control/fault", {{"path", "/api/v1/assessments"}, {"truncate", true}, {"times", 1}});
    auto truncated = client_->Get("/api/v1/assessments", kAuth);
    ASSERT_TRUE(truncated);
    EXPECT_EQ(truncated->status, 200);
    EXPECT_EQ(truncated->body, normal.dump().substr(0, normal.dump().size() / 2));
    EXPECT_TRUE(json::parse(truncated->body, nullptr, false).is_discarded());

    postJson("/__control/fault", {{"path", "/api/v1/assessments"}, {"close", true}, {"times", 1}});
    EXPECT_FALSE(client_->Get("/api/v1/assessments", kAuth));

    postJson("/__control/fault", {{"path", "/api/v1/exercises/*"}, {"delay_ms", 150}});
    getJson("/api/v1/exercises/equipment");
    getJson("/api/v1/assessments");  // another path is not delayed
    const json log = getJson("/__control/log")["result"];
    ASSERT_GE(log.size(), 2u);
    const json& delayed = log[log.size() - 2];
    EXPECT_EQ(delayed["path"], "/api/v1/exercises/equipment");
    EXPECT_GE(delayed["duration_ms"].get<double>(), 150.0);
    EXPECT_TRUE(delayed["fault"].get<bool>());
    EXPECT_FALSE(log.back()["fault"].get<bool>());

    postJson("/__control/fault", {{"path", "no-slash"}}, 400);
    postJson("/__control/reset", json::object());
    EXPECT_TRUE(getJson("/__control/faults")["result"].empty());
    EXPECT_TRUE(getJson("/__control/log")["result"].empty());
}

TEST_F(DemoBackendTest, WorkoutFromAttributesUsesOnlyTheChosenEquipment) {
    auto exercisesOf = [](const json& workout) {
        std::vector<json> out;
        for (const auto& block : workout["workout_template_body"]["workout_blocks"]) {
            EXPECT_GE(block["number_of_repetitions"].get<int>(), 1);
            for (const auto& e : block["exercises"]) out.push_back(e);
        }
        return out;
    };
    struct Case {
        std::string equipmentQuery;
        std::set<int> allowed;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"&available_equipment%5B1%5D=1", {1}},
        {"&available_equipment%5B1%5D=1&available_equipment%5B2%5D=2", {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equipmentQuery);
        const json res = getJson(
            "/api/v1/workout_templates/generate_workout_from_attributes?duration=20&area_of_body=Upper%20Body"
            "&modality=Strength&user_id=u1" +
            c.equipmentQuery);
        ASSERT_EQ(res["success"], true) << res.dump();
        const json& workout = res["result"];
        EXPECT_EQ(workout["workout_template_body"]["workout_duration"], 20);
        const auto exercises = exercisesOf(workout);
        ASSERT_FALSE(exercises.empty());
        std::set<int> used;
        for (const auto& e : exercises) {
            for (const auto& eq : e["exercise_data"]["exercise_equipment"]) {
                EXPECT_TRUE(c.allowed.count(eq["id"].get<int>())) << e["exercise_data"]["name"];
                used.insert(eq["id"].get<int>());
            }
        }
        EXPECT_EQ(used, c.allowed);  // what the user has is put to use
    }

    const json none = getJson(
        "/api/v1/workout_templates/generate_workout_from_attributes?duration=10&area_of_body=Upper%20Body"
        "&modality=Cardio&user_id=u1");
    EXPECT_EQ(none["success"], false);
    EXPECT_TRUE(none["result"].is_null());
    EXPECT_TRUE(none["error_message"].is_string());

    getJson("/api/v1/workout_templates/generate_workout_from_attributes?duration=ten&user_id=u1", 400);
}

TEST_F(DemoBackendTest, TemplatesAndTemplateWorkouts) {
    const json all = getJson("/api/v1/workout_templates/list?user_id=demo-user")["result"];
    const json recommended = getJson("/api/v1/workout_templates/list?user_id=demo-user&tags=recommended")["result"];
    EXPECT_GE(all.size(), 8u);
    EXPECT_FALSE(recommended.empty());
    EXPECT_LT(recommended.size(), all.size());
    for (const auto& t : all) {
        SCOPED_TRACE(t["name"].get<std::string>());
        EXPECT_GT(t["num_exercises"].get<int>(), 0);
        const json res =
            getJson("/api/v1/workout_templates/" + std::to_string(t["id"].get<int>()) + "/generate_workout?user_id=u2");
        ASSERT_EQ(res["success"], true);
        EXPECT_EQ(res["result"]["workout_template_body"]["workout_name"], t["name"]);
    }
    getJson("/api/v1/workout_templates/999/generate_workout?user_id=u2", 404);
}

TEST_F(DemoBackendTest, UnlistedTemplateGeneratesItsOneExercise) {
    const json listed = getJson("/api/v1/workout_templates/list?user_id=demo-user")["result"];
    for (const auto& t : listed) EXPECT_NE(t["id"], 311);
    const json body = getJson("/api/v1/workout_templates/311/generate_workout?user_id=u2")["result"]["workout_template_body"];
    ASSERT_EQ(body["workout_blocks"].size(), 1u);
    const json& block = body["workout_blocks"][0];
    EXPECT_EQ(block["number_of_repetitions"], 1);
    ASSERT_EQ(block["exercises"].size(), 1u);
    EXPECT_EQ(block["exercises"][0]["exercise_data"]["name"], "Forearm Plank");
    EXPECT_EQ(block["exercises"][0]["duration"], 5);
    EXPECT_EQ(block["exercises"][0]["block_name"], block["block_name"]);
    EXPECT_EQ(body["required_equipment_labels"], json::array());
}

TEST_F(DemoBackendTest, RecommendationsOnlyForAnAssessedUserAndOneTemplateWithoutAPicture) {
    const json recommended = getJson("/api/v1/workout_templates/list?user_id=demo-user&tags=recommended")["result"];
    std::vector<int> ids;
    for (const auto& t : recommended) ids.push_back(t["id"].get<int>());
    EXPECT_EQ(ids, (std::vector<int>{301, 303, 305, 310}));
    EXPECT_EQ(recommended.back()["link_to_image"], "");
    EXPECT_NE(recommended.front()["link_to_image"], "");

    // Someone without answers is offered every template but no recommendation.
    EXPECT_TRUE(getJson("/api/v1/workout_templates/list?user_id=new-user&tags=recommended")["result"].empty());
    EXPECT_EQ(getJson("/api/v1/workout_templates/list?user_id=new-user")["result"],
              getJson("/api/v1/workout_templates/list?user_id=demo-user")["result"]);
    EXPECT_EQ(getJson("/api/v1/workout_templates/list?user_id=new-user&tags=legs")["result"].size(), 2u);
}

TEST_F(DemoBackendTest, ReliefFlowFollowsTheAnswers) {
    auto next = [&](int flow, int node, const json& values) {
        return postJson("/api/v1/relief/" + std::to_string(flow) + "/next_page",
                        {{"current_node", node}, {"assessment_values", values}})["result"];
    };
    json step = next(1, 0, json::object());
    EXPECT_EQ(step, (json{{"node_id", 1}, {"page", {{"type", "Assessment"}, {"id", 13}}}}));
    EXPECT_EQ(next(1, 1, {{"13", "severe"}})["page"]["id"], 207);
    EXPECT_EQ(next(1, 1, {{"13", "none"}})["page"]["id"], 208);
    step = next(1, 2, {{"13", "severe"}});
    EXPECT_EQ(step, (json{{"node_id", 4}, {"page", {{"type", "Assessment"}, {"id", 13}}}}));
    EXPECT_EQ(next(1, 4, {{"13", "mild"}}), (json{{"node_id", nullptr}, {"page", nullptr}}));

    // A two-sided answer arrives as its text form.
    EXPECT_EQ(next(2, 13, {{"11", "{left_value: 1, right_value: 1}"}})["page"]["id"], 203);
    EXPECT_TRUE(next(2, 13, {{"11", "{left_value: 3, right_value: 3}"}})["node_id"].is_null());

    // Flow 3 shows an infographic page.
    EXPECT_EQ(next(3, 0, json::object()),
              (json{{"node_id", 20}, {"page", {{"type", "Infographic"}, {"id", 1}}}}));

    postJson("/api/v1/relief/1/next_page", {{"current_node", 77}}, 400);
    postJson("/api/v1/relief/9/next_page", {{"current_node", 0}}, 404);
}

TEST_F(DemoBackendTest, ConfigurationAndEvents) {
    const json config = getJson("/api/v1/sdk_configuration")["result"];
    EXPECT_TRUE(config["theme"]["colors"].is_object());
    EXPECT_TRUE(config["theme"]["text_styles"].is_object());
    EXPECT_TRUE(config["dashboard_items"].is_array());
    postJson("/__control/configuration", {{"enabled", false}});
    getJson("/api/v1/sdk_configuration", 404);

    postJson("/api/v1/events",
             {{"user_id", "demo-user"}, {"name", "assessment_started"}, {"ref_type", nullptr}, {"ref_id", nullptr},
              {"properties", nullptr}});
    postJson("/api/v1/events", {{"name", 3}}, 400);
    const json events = getJson("/__control/events")["result"];
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "assessment_started");
}

// Every media link of the catalogue names a file that the set-up generated.
TEST(DemoCatalogue, EveryMediaLinkHasAGeneratedFile) {
    const fs::path media = KIVO_DEMO_MEDIA_DIR;
    if (!fs::exists(media / ".stamp")) GTEST_SKIP() << "no generated media in " << media;
    const kivo::demo::Catalogue catalogue(json::parse(kivo::demo::sampleCatalogueText()));
    const auto paths = catalogue.mediaPaths();
    EXPECT_GT(paths.size(), 100u);
    for (const auto& p : paths) EXPECT_TRUE(fs::is_regular_file(media / p)) << p;
}

}  // namespace

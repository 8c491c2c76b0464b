// The health score repository against a real HTTP server on 127.0.0.1: the requests it
// sends, the score and flags it reads, and the texts its failures carry; the flag record.

#include "health_score_repository/health_score_repository.h"

#include "kivo_api/envelope_client.h"
#include "kivo_api/json_read.h"

#include "qt_test_helpers.h"
#include "test_server.h"
#include "wire_json.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <stdexcept>

using kivo::health_score::UserBodyFlag;
using kivo::platform::ordered_json;

namespace {

using kivo::test::wire::bodyFlags;
using kivo::test::wire::successEnvelope;

// The two endpoints on 127.0.0.1 with answers the test sets; anything else is 404.
class HealthBackend {
public:
    HealthBackend() {
        server.raw().set_keep_alive_max_count(1);
        setScore(R"({"success":true,"result":{"movement_health_score":42}})");
        setFlags(successEnvelope(bodyFlags({{"Neck", "GREEN"}, {"Shoulders", "RED"}, {"Hips", "RED"},
                                     {"Knees", "YELLOW"}, {"Ankles", "YELLOW"}})));
        server.get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            const auto it = answers_.find(req.path);
            res.status = it == answers_.end() ? 404 : it->second.first;
            res.set_content(it == answers_.end() ? "{}" : it->second.second, "application/json");
        });
    }

    void setScore(std::string body, int status = 200) {
        answer("/api/v1/movement_health/score", status, std::move(body));
    }
    void setFlags(std::string body, int status = 200) {
        answer("/api/v1/body_segments/user_body_flags", status, std::move(body));
    }
    // "path?query" of every GET, in order.
    std::vector<std::string> gets() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (r.method == "GET") out.push_back(r.path + "?" + r.rawQuery);
        return out;
    }

private:
    void answer(const std::string& path, int status, std::string body) {
        std::lock_guard lock(mutex_);
        answers_[path] = {status, std::move(body)};
    }
    std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> answers_;

public:
    kivo::test::TestServer server;  // last: it stops before the members above go
};

// The message a failed operation carries.
template <class T>
std::string failureOf(QCoro::Task<T>&& task) {
    try {
        kivo::test::await(std::move(task));
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no failure>";
}

kivo::health_score::HealthScoreRepository repositoryFor(const HealthBackend& backend) {
    auto client = std::make_shared<const kivo::api::EnvelopeClient>("key", backend.server.baseUrl());
    return kivo::health_score::HealthScoreRepository([client] { return client; });
}

}  // namespace

TEST(HealthScoreRecords, FlagWithAMissingOrMistypedKeyFailsWhole) {
    for (const char* text : {
             R"({"status":"RED","label":"Neck"})",
             R"({"body_segment_id":"2","status":"RED","label":"Neck"})",
             R"({"body_segment_id":2.0,"status":"RED","label":"Neck"})",
             R"({"body_segment_id":2,"status":null,"label":"Neck"})",
             R"({"body_segment_id":2,"status":"RED"})",
             R"({"body_segment_id":2,"status":"RED","label":7})",
             R"([2,"RED","Neck"])",
         }) {
        EXPECT_THROW(UserBodyFlag::fromJson(ordered_json::parse(text)), kivo::api::JsonReadError) << text;
    }
}

TEST(HealthScoreRepository, ScoreRequestAndItsAnswers) {
    HealthBackend backend;
    const auto repository = repositoryFor(backend);
    const struct {
        const char* body;
        int status;
        std::int64_t score;  // when the answer is good
        const char* failure;  // else the start of the message
    } cases[] = {
        {R"({"success":true,"result":{"movement_health_score":42}})", 200, 42, nullptr},
        {R"({"success":true,"result":{"movement_health_score":null}})", 200, 0, nullptr},
        {R"({"success":true,"result":{}})", 200, 0, nullptr},
        {R"({"success":true,"result":{"movement_health_score":130}})", 200, 130, nullptr},
        {R"({"success":true,"result":{"movement_health_score":12.5}})", 200, 0, "Exception: "},
        {R"({"success":true,"result":{"movement_health_score":"42"}})", 200, 0, "Exception: "},
        {R"({"success":true,"result":[42]})", 200, 0, "Exception: "},
        {R"({"success":false})", 200, 0, "Exception: Exception: Error getUserHealthScore"},
        {R"({"success":false,"error_message":"No such user"})", 200, 0, "Exception: Exception: No such user"},
        {R"({"success":"yes","result":{}})", 200, 0, "Exception: "},
        {"not json", 200, 0, "Exception: Invalid JSON"},
        {"{}", 500, 0, "Exception: HTTP status 500 for GET /api/v1/movement_health/score"},
    };
    for (const auto& c : cases) {
        backend.setScore(c.body, c.status);
        if (!c.failure) {
            EXPECT_EQ(kivo::test::await(repository.getUserHealthScore("user 1")), c.score) << c.body;
        } else {
            const std::string failure = failureOf(repository.getUserHealthScore("user 1"));
            EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << c.body << " gave " << failure;
        }
    }
    const auto requests = backend.server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().path, "/api/v1/movement_health/score");
    EXPECT_EQ(requests.front().rawQuery, "user_id=user%201");
    EXPECT_EQ(requests.front().header("authorization"), "Apikey key");
}

TEST(HealthScoreRepository, FlagsAreReadInOrderAndAnythingElseFails) {
    HealthBackend backend;
    const auto repository = repositoryFor(backend);
    const auto flags = kivo::test::await(repository.getUserBodyFlags("user-1"));
    ASSERT_EQ(flags.size(), 5u);
    EXPECT_EQ(flags[1], (UserBodyFlag{.bodySegmentId = 2, .status = "RED", .label = "Shoulders"}));
    EXPECT_EQ(flags[4].label, "Ankles");
    EXPECT_EQ(backend.gets().back(), "/api/v1/body_segments/user_body_flags?user_id=user-1");

    const struct {
        std::string body;
        const char* failure;
    } cases[] = {
        {R"({"success":false,"result":[]})", "Exception: Exception: Error getUserBodyFlags"},
        {R"({"success":true,"result":{"flags":[]}})", "Exception: "},
        {R"({"success":true,"result":[{"body_segment_id":1,"status":"RED"}]})", "Exception: "},
        {R"({"success":true,"result":[7]})", "Exception: "},
    };
    for (const auto& c : cases) {
        backend.setFlags(c.body);
        const std::string failure = failureOf(repository.getUserBodyFlags("user-1"));
        EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << c.body << " gave " << failure;
    }
    backend.setFlags(successEnvelope(ordered_json::array()));
    EXPECT_TRUE(kivo::test::await(repository.getUserBodyFlags("user-1")).empty());

    // The longest list that is read, and one more.
    const auto flagsOf = [](std::size_t n) {
        ordered_json list = ordered_json::array();
        for (std::size_t i = 0; i < n; ++i)
            list.push_back({{"body_segment_id", i}, {"status", "RED"}, {"label", "Segment"}});
        return successEnvelope(list);
    };
    backend.setFlags(flagsOf(kivo::health_score::kMaxBodyFlags));
    EXPECT_EQ(kivo::test::await(repository.getUserBodyFlags("user-1")).size(), kivo::health_score::kMaxBodyFlags);
    backend.setFlags(flagsOf(kivo::health_score::kMaxBodyFlags + 1));
    EXPECT_EQ(failureOf(repository.getUserBodyFlags("user-1")),
              "Exception: Too many body flags: 1001, at most 1000 are shown");
}

TEST(HealthScoreRepository, AClientThatCannotBeMadeFailsTheOperation) {
    kivo::health_score::HealthScoreRepository repository(
        []() -> std::shared_ptr<const kivo::api::EnvelopeClient> { throw std::invalid_argument("bad base URL"); });
    EXPECT_EQ(failureOf(repository.getUserHealthScore("u")), "Exception: bad base URL");
}

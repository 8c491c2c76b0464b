// The whole module against the demo backend: the host hands over its configuration on the
// stdio channel, the module opens the assessment list, and the list's requests reach the
// backend.
#include "e2e_processes.h"
#include "test_cores.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

using kivo::e2e::DemoBackend;
using kivo::e2e::Host;
using kivo::e2e::json;

namespace {

// The backend's log of /api/ requests (media downloads left out).
json apiRequests(const json& log) {
    json out = json::array();
    for (const auto& r : log)
        if (r.value("path", "").rfind("/api/", 0) == 0) out.push_back(r);
    return out;
}

std::string header(const json& request, const std::string& name) {
    for (const auto& h : request.value("headers", json::array())) {
        std::string n = h.value("name", "");
        std::transform(n.begin(), n.end(), n.begin(), ::tolower);
        if (n == name) return h.value("value", "");
    }
    return "<absent>";
}

// Polls the backend's log until pred holds for its /api/ requests (or the time is up).
json waitForApiRequests(const DemoBackend& backend, const std::function<bool(const json&)>& pred,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + kivo::test::scaled(timeout);
    json requests = json::array();
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto log = backend.log()) {
            requests = apiRequests(*log);
            if (pred(requests)) break;
        }
        QThread::msleep(100);
    }
    return requests;
}

json configuration(const QString& baseUrl) {
    return {{"apiKey", "demo-key"},
            {"userId", "demo-user"},
            {"apiBaseUrl", baseUrl.toStdString()},
            {"startingPage", "assessments"}};
}

class EndToEnd : public kivo::e2e::CheckedBackendTest {
protected:
    void SetUp() override {
        CheckedBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(host.start());
    }
    Host host;
};

}  // namespace

TEST_F(EndToEnd, ConfigurationOpensTheListWhichFetchesItsCategories) {
    host.send(json{{"id", 1}, {"method", "getResult"}, {"arguments", configuration(backend.baseUrl()).dump()}});
    const auto reply = host.readMessage();
    ASSERT_TRUE(reply) << "no reply to getResult";
    EXPECT_EQ(*reply, (json{{"id", 1}, {"result", nullptr}}));

    waitForApiRequests(backend, [](const json& r) { return r.size() >= 4; });
    // Nothing more follows the four requests of the categories: a later configuration for
    // another user is the next thing the backend hears of.
    auto next = configuration(backend.baseUrl());
    next["userId"] = "later-user";
    host.send(json{{"id", 2}, {"method", "getResult"}, {"arguments", next.dump()}});
    ASSERT_TRUE(host.readMessage()) << "no reply to the later getResult";
    json requests = waitForApiRequests(backend, [](const json& r) {
        for (const auto& q : r)
            if (q.value("query", "") == "user_id=later-user") return true;
        return false;
    });
    // Up to the first request the later configuration caused (it starts the same way).
    json firstConfiguration = json::array();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (i + 1 < requests.size() && requests[i + 1].value("query", "") == "user_id=later-user" &&
            requests[i].value("path", "") == "/api/v1/assessments")
            break;
        if (requests[i].value("query", "") == "user_id=later-user") break;
        firstConfiguration.push_back(requests[i]);
    }
    requests = firstConfiguration;

    struct Expected {
        const char* path;
        const char* query;
    };
    const Expected expected[] = {{"/api/v1/assessments", ""},
                                 {"/api/v1/assessment_values", "user_id=demo-user"},
                                 {"/api/v1/assessments_dimensions", ""},
                                 {"/api/v1/assessment_values", "user_id=demo-user"}};
    ASSERT_EQ(requests.size(), std::size(expected)) << requests.dump(2);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& r = requests[i];
        EXPECT_EQ(r.value("method", ""), "GET") << i;
        EXPECT_EQ(r.value("path", ""), expected[i].path) << i;
        EXPECT_EQ(r.value("query", ""), expected[i].query) << i;
        EXPECT_EQ(r.value("status", 0), 200) << i;
        // The key travels in the header; the backend's log masks it.
        EXPECT_EQ(header(r, "authorization"), "Apikey ***") << i;
    }
    EXPECT_TRUE(host.running());
}

TEST_F(EndToEnd, MalformedLineGetsAnErrorAndAnUnknownMethodChangesNothing) {
    host.send(std::string("this is not json"));
    const auto error = host.readMessage();
    ASSERT_TRUE(error) << "no answer to a malformed line";
    ASSERT_TRUE(error->contains("error")) << error->dump();
    EXPECT_TRUE((*error)["id"].is_null());
    EXPECT_FALSE((*error)["error"].value("message", "").empty());

    host.send(json{{"id", 2}, {"method", "openEverything"}, {"arguments", configuration(backend.baseUrl()).dump()}});
    const auto reply = host.readMessage();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (json{{"id", 2}, {"result", nullptr}}));
    // The channel still works: a real configuration, for another user, is taken. Its four
    // requests are all the backend hears: the unknown method asked nothing.
    auto accepted = configuration(backend.baseUrl());
    accepted["userId"] = "later-user";
    host.send(json{{"id", 3}, {"method", "getResult"}, {"arguments", accepted.dump()}});
    const auto reply3 = host.readMessage();
    ASSERT_TRUE(reply3);
    EXPECT_EQ(*reply3, (json{{"id", 3}, {"result", nullptr}}));
    const json requests = waitForApiRequests(backend, [](const json& r) { return r.size() >= 4; });
    ASSERT_EQ(requests.size(), 4u) << requests.dump(2);
    EXPECT_EQ(requests[0].value("path", ""), "/api/v1/assessments");
    EXPECT_EQ(requests[1].value("query", ""), "user_id=later-user");
    EXPECT_EQ(requests[3].value("query", ""), "user_id=later-user");
}

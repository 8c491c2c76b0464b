// The whole module against the demo backend, driven through its screens by a walk script
// (kivo-host --tour): the prescriptions list through two exercises, with the next video
// fetched while an exercise plays, and a relief flow to its closing page and round again.
// What the module sent is read from the backend's request log.
#include "e2e_processes.h"
#include "test_cores.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kivo::e2e::DemoBackend;
using kivo::e2e::json;

namespace {

class Walk : public kivo::e2e::CheckedBackendTest {
protected:
    // Runs kivo-host through the walk; its exit code (0: every step passed).
    int walk(const QString& script) {
        QProcess host;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + "/cache");
        env.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), QStringLiteral("Basic"));
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        host.start(QStringLiteral(KIVO_HOST_BIN),
                   {"--tour", QStringLiteral(KIVO_E2E_WALKS) + "/" + script, "--tour-out",
                    home.path() + "/out", "--tour-backend", backend.baseUrl(), "--cache-dir",
                    home.path() + "/media"});
        if (!host.waitForFinished(kivo::test::scaledMs(100000))) {
            kivo::e2e::stop(host);
            return -1;
        }
        return host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    }
    json log() {
        auto l = backend.log();
        return l ? *l : json::array();
    }
    QTemporaryDir home;
};

// Position of the first request matching method and path in the log, or -1.
long firstOf(const json& log, const std::string& method, const std::string& path) {
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].value("method", "") == method && log[i].value("path", "") == path) return long(i);
    return -1;
}

int countOf(const json& log, const std::string& path) {
    int n = 0;
    for (const auto& r : log) n += r.value("path", "") == path;
    return n;
}

}  // namespace

TEST_F(Walk, PrescriptionsThroughTwoExercisesWithTheNextVideoFetchedAhead) {
    ASSERT_EQ(walk("prescriptions.json"), 0) << "a step of the walk failed";
    const json requests = log();

    const long list = firstOf(requests, "GET", "/api/v1/body_segments/body_segment_exercises");
    ASSERT_GE(list, 0) << requests.dump(2);
    EXPECT_EQ(requests[list].value("query", ""), "user_id=demo-user&exclude_all_equipment=true");
    EXPECT_EQ(countOf(requests, "/api/v1/body_segments/body_segment_exercises"), 1);

    const long first = firstOf(requests, "GET", "/api/v1/partner_exercises/201");
    const long second = firstOf(requests, "GET", "/api/v1/partner_exercises/202");
    const long third = firstOf(requests, "GET", "/api/v1/partner_exercises/203");
    ASSERT_TRUE(first >= 0 && second > first && third > second) << requests.dump(2);

    // Each next video: one download, made while the exercise before it played, and played
    // from the cache by the preview and the next player.
    const std::string armCircles = "/media/video/exercise-arm-circles.mp4";
    const std::string doorway = "/media/video/exercise-doorway-stretch.mp4";
    EXPECT_EQ(countOf(requests, armCircles), 1);
    EXPECT_EQ(countOf(requests, doorway), 1);
    const long armFetch = firstOf(requests, "GET", armCircles);
    const long doorFetch = firstOf(requests, "GET", doorway);
    EXPECT_TRUE(armFetch > first && armFetch < second) << requests.dump(2);
    EXPECT_TRUE(doorFetch > second && doorFetch < third) << requests.dump(2);
}

TEST_F(Walk, ReliefFlowToItsClosingPageAndRoundAgain) {
    ASSERT_EQ(walk("relief.json"), 0) << "a step of the walk failed";
    std::vector<json> bodies;
    for (const auto& r : log())
        if (r.value("method", "") == "POST" && r.value("path", "") == "/api/v1/relief/1/next_page") {
            EXPECT_EQ(r.value("status", 0), 200);
            bodies.push_back(json::parse(r.value("body", "{}")));
        }
    const std::vector<json> expected = {
        json::parse(R"({"current_node":0,"assessment_values":{}})"),
        json::parse(R"({"current_node":1,"assessment_values":{"13":"severe"}})"),
        json::parse(R"({"current_node":2,"assessment_values":{"13":"severe"}})"),
        json::parse(R"({"current_node":4,"assessment_values":{"13":"none"}})"),
        json::parse(R"({"current_node":0,"assessment_values":{"13":"none"}})"),
    };
    EXPECT_EQ(bodies, expected);
}

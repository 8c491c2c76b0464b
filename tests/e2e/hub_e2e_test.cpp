// The whole module against the demo backend, driven by taps: the dashboard opens each of its
// five features and each one's back control returns to it. kivo-host walks small tour
// scripts (its taps are the tour runner's) in its own window. A feature whose screen is not
// in this build draws the route table's stand-in screen, whose "GO BACK" returns instead.
#include "e2e_processes.h"
#include "test_cores.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using kivo::e2e::DemoBackend;
using kivo::e2e::json;

namespace {

struct Feature {
    const char* item;    // the dashboard card
    const char* route;   // the page it opens
    json shown;          // what the page draws once its data is there
};
const Feature kFeatures[] = {
    {"assessments", "assessments", {{"type", "AssessmentListItemInfo"}}},
    {"prescriptions", "prescriptions", {{"type", "CustomBackButton"}}},
    {"session-builder", "session-builder", {{"type", "CustomBackButton"}}},
    {"minis", "minis", {{"type", "WorkoutItem"}}},
    {"health-score", "health-score", "healthScoreScreenContent"},
};

// Runs kivo-host --tour on `scenes`; its manifest, or null when it wrote none.
json runTour(const DemoBackend& backend, const json& scenes, int* exitCode, QString* output) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("tour.json"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write(QByteArray::fromStdString(
        json{{"title", "hub e2e"}, {"defaults", {{"timeoutMs", 15000}, {"settleMs", 100}}}, {"scenes", scenes}}.dump()));
    file.close();
    QProcess host;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), QStringLiteral("Basic"));
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    const QString out = dir.filePath(QStringLiteral("out"));
    host.start(QStringLiteral(KIVO_HOST_BIN), {"--tour", script, "--tour-out", out, "--tour-backend",
                                               backend.baseUrl(), "--cache-dir", dir.filePath(QStringLiteral("media"))});
    if (!host.waitForFinished(kivo::test::scaledMs(100000))) kivo::e2e::stop(host);
    *exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    *output = QString::fromUtf8(host.readAll());
    QFile manifest(out + QStringLiteral("/manifest.json"));
    if (!manifest.open(QIODevice::ReadOnly)) return nullptr;
    return json::parse(manifest.readAll().toStdString(), nullptr, false);
}

json step(const char* key, json value) { return json{{key, std::move(value)}}; }

// From the dashboard into the feature and back; `back` is the control that returns.
json roundTrip(const Feature& f, const json& screen, const json& back) {
    const std::string card = std::string("dashboardItem-") + f.item;
    const std::string route = std::string("route-") + f.route;
    return json::array({json{{"tap", card}, {"scroll", true}},
                        step("waitFor", route),
                        step("waitFor", screen),
                        step("waitIdle", true),  // the page has slid in and its data is drawn
                        step("tap", back),
                        step("waitFor", {{"objectName", route}, {"visible", false}, {"anywhere", true}}),
                        step("waitFor", card)});
}

json openDashboard() {
    return json::array({step("config", {{"startingPage", "movement-health-dashboard"}}),
                        step("waitFor", "dashboardItem-health-score")});
}

class HubEndToEnd : public kivo::e2e::CheckedBackendTest {};

}  // namespace

TEST_F(HubEndToEnd, DashboardOpensEachFeatureAndEachBackReturnsToIt) {
    // Features whose screen is in the build: a scene each, skipped by the runner otherwise.
    json scenes = json::array();
    for (const auto& f : kFeatures) {
        json steps = openDashboard();
        for (const auto& s : roundTrip(f, f.shown, {{"type", "CustomBackButton"}}))
            steps.push_back(s);
        scenes.push_back({{"name", f.route}, {"requires", {"movement-health-dashboard", f.route}}, {"steps", steps}});
    }
    int exitCode = 0;
    QString output;
    const json manifest = runTour(backend, scenes, &exitCode, &output);
    ASSERT_TRUE(manifest.is_object()) << output.toStdString();
    ASSERT_EQ(exitCode, 0) << output.toStdString();

    std::set<std::string> skipped;
    for (const auto& scene : manifest["scenes"]) {
        const std::string status = scene.value("status", "");
        if (status == "skipped") skipped.insert(scene.value("name", ""));
        else EXPECT_EQ(status, "done") << scene.dump();
    }
    // The health score is one of them, and it asked the backend for its data.
    EXPECT_EQ(skipped.count("health-score"), 0u);
    EXPECT_EQ(skipped.count("movement-health-dashboard"), 0u);
    const auto log = backend.log();
    ASSERT_TRUE(log);
    std::vector<std::string> paths;
    for (const auto& r : *log) paths.push_back(r.value("path", "") + "?" + r.value("query", ""));
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/api/v1/movement_health/score?user_id=demo-user"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/api/v1/body_segments/user_body_flags?user_id=demo-user"),
              paths.end());
    // The ready-made sessions asked for the recommended ones, then for all of them.
    if (!skipped.count("minis")) {
        const auto recommended = std::find(paths.begin(), paths.end(),
                                           "/api/v1/workout_templates/list?user_id=demo-user&tags=recommended");
        ASSERT_NE(recommended, paths.end());
        EXPECT_NE(std::find(recommended, paths.end(), "/api/v1/workout_templates/list?user_id=demo-user"), paths.end());
    }

    // The others open the stand-in screen, whose GO BACK returns to the dashboard too.
    if (skipped.empty()) return;
    json rest = openDashboard();
    for (const auto& f : kFeatures) {
        if (!skipped.count(f.route)) continue;
        for (const auto& s : roundTrip(f, "unavailableScreen", {{"text", "GO BACK"}})) rest.push_back(s);
    }
    const json second = runTour(backend, json::array({{{"name", "unavailable"}, {"steps", rest}}}), &exitCode, &output);
    ASSERT_TRUE(second.is_object()) << output.toStdString();
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    std::string features;
    for (const auto& s : skipped) features += s + " ";
    RecordProperty("features_without_a_screen", features);
}

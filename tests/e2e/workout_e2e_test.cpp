// The whole module against the demo backend, driven by taps: the session builder's answers
// reach the generation request in order, and the generated workout takes the loading page's
// place; the combination the backend cannot serve shows the not-found page. kivo-host walks
// a small tour script (its taps are the tour runner's) in its own window.
#include "e2e_processes.h"
#include "test_cores.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kivo::e2e::DemoBackend;
using kivo::e2e::json;

namespace {

// Runs kivo-host --tour on `scenes`; the exit code (0: every scene passed).
int runTour(const DemoBackend& backend, const json& scenes, QString* output) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("tour.json"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) return -1;
    file.write(QByteArray::fromStdString(
        json{{"title", "workout e2e"}, {"defaults", {{"timeoutMs", 15000}, {"settleMs", 100}}}, {"scenes", scenes}}
            .dump()));
    file.close();
    QProcess host;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), QStringLiteral("Basic"));
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(KIVO_HOST_BIN),
               {"--tour", script, "--tour-out", dir.filePath(QStringLiteral("out")), "--tour-backend",
                backend.baseUrl(), "--cache-dir", dir.filePath(QStringLiteral("media"))});
    if (!host.waitForFinished(kivo::test::scaledMs(100000))) {
        kivo::e2e::stop(host);
        return -2;
    }
    if (output) *output = QString::fromUtf8(host.readAll());
    return host.exitCode();
}

json step(const char* key, json value) { return json{{key, std::move(value)}}; }
json tap(const std::string& objectName) { return json{{"tap", objectName}, {"scroll", true}}; }

// Opens the builder and chooses the answers (question index, answer id) in order.
json builderSteps(const std::vector<std::pair<int, int>>& answers) {
    json steps = json::array({step("config", {{"startingPage", "session-builder"}}),
                              step("waitFor", {{"type", "SessionBuilderInput"}})});
    int open = -1;
    for (const auto& [question, answer] : answers) {
        if (question != open) {
            steps.push_back(tap("question-" + std::to_string(question)));
            steps.push_back(step("settle", 300));
            open = question;
        }
        const std::string name = "answer-" + std::to_string(question) + "-" + std::to_string(answer);
        steps.push_back(tap(name));
        steps.push_back(step("waitFor", {{"objectName", name}, {"props", {{"selected", true}}}}));
    }
    steps.push_back(step("waitFor", {{"objectName", "buildSessionButton"}, {"props", {{"enabled", true}}}}));
    steps.push_back(tap("buildSessionButton"));
    return steps;
}

json apiGets(const json& log) {
    json out = json::array();
    for (const auto& r : log)
        if (r.value("method", "") == "GET" && r.value("path", "").rfind("/api/", 0) == 0) out.push_back(r);
    return out;
}

class WorkoutEndToEnd : public kivo::e2e::CheckedBackendTest {};

}  // namespace

TEST_F(WorkoutEndToEnd, BuilderAnswersGenerateAWorkoutThatReplacesTheLoadingPage) {
    // Time 20 min, Dumbbells and Kettlebell, Lower Body, Strength (demo answer ids).
    json steps = builderSteps({{0, 1}, {1, 1}, {1, 3}, {2, 2}, {3, 0}});
    steps.push_back(step("waitFor", "route-buildr-session-loading"));
    steps.push_back(step("waitFor", {{"objectName", "route-buildr-session-overview"}, {"anywhere", true}}));
    QString output;
    ASSERT_EQ(runTour(backend, json::array({{{"name", "build"}, {"steps", steps}}}), &output), 0)
        << output.toStdString();

    const auto log = backend.log();
    ASSERT_TRUE(log);
    const json gets = apiGets(*log);
    std::vector<std::string> paths;
    for (const auto& r : gets) paths.push_back(r.value("path", ""));
    const std::vector<std::string> expected{
        "/api/v1/workout_templates/attributes", "/api/v1/exercises/equipment",
        "/api/v1/workout_templates/generate_workout_from_attributes"};
    ASSERT_GE(paths.size(), expected.size()) << gets.dump(2);
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 2),
              std::vector<std::string>(expected.begin(), expected.begin() + 2));
    const auto generation = std::find_if(gets.begin(), gets.end(), [](const json& r) {
        return r.value("path", "") == "/api/v1/workout_templates/generate_workout_from_attributes";
    });
    ASSERT_NE(generation, gets.end()) << gets.dump(2);
    EXPECT_EQ(generation->value("query", ""),
              "duration=20&area_of_body=Lower%20Body&modality=Strength&user_id=demo-user"
              "&available_equipment%5B1%5D=1&available_equipment%5B3%5D=3");
    EXPECT_EQ(generation->value("status", 0), 200);
}

TEST_F(WorkoutEndToEnd, CombinationWithoutAWorkoutShowsNotFoundAndGoesBack) {
    // Time 10 min, Yoga Mat, Upper Body, Cardio: the demo has nothing for it.
    json steps = builderSteps({{0, 0}, {1, 4}, {2, 1}, {3, 2}});
    steps.push_back(step("waitFor", {{"text", "Workout not found with attributes selected"}}));
    steps.push_back(tap("sessionNotFoundGoBack"));
    steps.push_back(step("waitFor", {{"objectName", "route-buildr-session-loading"}, {"visible", false}, {"anywhere", true}}));
    steps.push_back(step("waitFor", {{"type", "SessionBuilderInput"}}));
    steps.push_back(step("waitFor", {{"objectName", "buildSessionButton"}, {"props", {{"enabled", false}}}}));
    QString output;
    EXPECT_EQ(runTour(backend, json::array({{{"name", "not-found"}, {"steps", steps}}}), &output), 0)
        << output.toStdString();
}

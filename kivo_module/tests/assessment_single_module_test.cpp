// The whole module opened by a host on one assessment: the host sends its configuration over
// an in-process channel, the user answers and submits against a loopback backend, taps
// "All Done", and the host receives the usage report. Runs in a real window (xvfb-run -a).

#include "kivo_module/kivo_module.h"

#include "kivo_components/common_widgets/media/media_holders.h"

#include "platform/channel/in_process_channel.h"

#include "qt_test_helpers.h"
#include "test_server.h"
#include "wire_json.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using kivo::platform::MethodCall;
using kivo::platform::MethodResult;
using kivo::platform::ordered_json;
using kivo::test::waitUntil;

namespace {

QCoro::Task<MethodResult> recordCall(std::vector<MethodCall>* calls, MethodCall call) {
    calls->push_back(std::move(call));
    co_return MethodResult::success();
}

QQuickItem* findIn(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = findIn(child, name)) return hit;
    return nullptr;
}

ordered_json assessment(std::int64_t id) {
    ordered_json values = ordered_json::array();
    for (int i = 0; i < 3; ++i)
        values.push_back(kivo::test::wire::assessmentValue(id * 10 + i, id, "Answer " + std::to_string(i + 1),
                                                           std::to_string(i + 1)));
    return kivo::test::wire::assessment({.id = id, .label = "Reach", .type = "Multiple Choice",
                                         .description = "How far you reach", .values = values,
                                         .question = "How far can you reach?"});
}

}  // namespace

TEST(SingleAssessmentModule, OpenedOnAnAssessmentReportsOneStartedAndOneSubmitted) {
    kivo::test::TestServer server;
    server.raw().set_keep_alive_max_count(1);
    server.getFixed("/api/v1/assessments/42", 200, kivo::test::wire::envelope(assessment(42)));
    server.postFixed("/api/v1/assessment_values", 200, "");
    server.postFixed("/api/v1/events", 200, R"({"result":{}})");

    QTemporaryDir cache;
    kivo::platform::InProcessChannel channel;
    std::vector<MethodCall> hostCalls;
    channel.host().setMethodCallHandler(
        [&hostCalls](MethodCall call) { return recordCall(&hostCalls, std::move(call)); });

    kivo::module::ModuleOptions options;
    options.overrides.push_back(kivo::components::mediaCacheDirectoryProvider.overrideWithValue(cache.path()));
    kivo::module::KivoModule module(channel.module(), std::move(options));
    bool closed = false;
    QObject::connect(&module, &kivo::module::KivoModule::closeRequested, [&closed] { closed = true; });
    QQuickWindow* window = module.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kivo::test::scaledMs(5000)));

    const ordered_json configuration = {{"apiKey", "key"},
                                        {"userId", "user-9"},
                                        {"apiBaseUrl", server.baseUrl()},
                                        {"startingPage", "assessment"},
                                        {"assessmentId", 42}};
    const auto reply = kivo::test::await(channel.host().invokeMethod(
        QStringLiteral("getResult"), QString::fromStdString(configuration.dump())));
    ASSERT_TRUE(reply.isSuccess()) << reply.toString().toStdString();

    auto find = [&](const char* name) { return findIn(window->contentItem(), QString::fromLatin1(name)); };
    auto visible = [&](const char* name) {
        QQuickItem* item = nullptr;
        waitUntil([&] {
            item = find(name);
            return item && item->isVisible() && item->width() > 0;
        });
        return item;
    };
    auto centreOf = [&](QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    };
    // A page slides in slower under load than any fixed wait: the item has stopped moving
    // inside the window.
    auto steady = [&](QQuickItem* item) {
        QPointF last(-1e9, -1e9);
        return waitUntil([&] {
            const QPointF now = centreOf(item);
            const bool still = now == last;
            last = now;
            if (!still) kivo::test::spin(std::chrono::milliseconds(30));
            return still && QRectF(0, 0, window->width(), window->height()).contains(now);
        });
    };
    auto tap = [&](QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        // A navigator view holds input back while a route enters; the item's place is taken
        // once its page has slid in.
        waitUntil([&] {
            QQuickItem* guard = find("navigatorInputGuard");
            return !guard || !guard->property("enabled").toBool();
        });
        ASSERT_TRUE(steady(item)) << item->objectName().toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(item).toPoint());
    };

    QQuickItem* action = visible("inputActionButton");
    ASSERT_NE(action, nullptr);
    tap(visible("choice1"));
    ASSERT_TRUE(waitUntil([&] { return action->isEnabled(); }));
    tap(action);

    // Opened on one assessment: the completion page at rest offers "All Done" only.
    QQuickItem* allDone = visible("assessmentAllDone");
    ASSERT_NE(allDone, nullptr);
    ASSERT_TRUE(steady(allDone));
    EXPECT_FALSE(find("assessmentSeeAll")->isVisible());
    EXPECT_FALSE(find("assessmentCompleteNext")->isVisible());
    {
        const QString dir = QStringLiteral(KIVO_BUILD_DIR "/screenshots");
        QDir().mkpath(dir);
        window->grabWindow().save(dir + QStringLiteral("/assessment-module-all-done.png"));
    }
    tap(allDone);

    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(hostCalls.begin(), hostCalls.end(),
                           [](const MethodCall& c) { return c.method == "receiveResult"; });
    }));
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    const auto report = std::find_if(hostCalls.begin(), hostCalls.end(),
                                     [](const MethodCall& c) { return c.method == "receiveResult"; });
    ASSERT_NE(report->arguments.text(), nullptr);
    EXPECT_EQ(report->arguments.text()->toStdString(),
              R"({"assessmentsStarted":1,"assessmentsSubmitted":1,"exercisesViewed":0,"workoutsStarted":0,"workoutsCompleted":0})");

    std::vector<std::string> submissions;
    for (const auto& r : server.requests())
        if (r.method == "POST" && r.path == "/api/v1/assessment_values") submissions.push_back(r.body);
    EXPECT_EQ(submissions,
              std::vector<std::string>{R"([{"user_id":"user-9","assessment_values":{"42":"2"}}])"});
}

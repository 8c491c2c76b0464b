// A workout session end to end: the whole module in a real window, a host on an in-process
// channel, the demo backend on loopback. The host's workout id is generated, the overview's
// "Get Started" opens the session, and the real countdowns carry it through the phase, the
// coming-up and the exercise screens to the completion; closing it reports the counters.
// Template 311 of the demo backend is one block of one 5-second plank.

#include "e2e_processes.h"

#include "kivo_module/kivo_module.h"

#include "kivo_components/common_widgets/media/media_holders.h"

#include "platform/channel/in_process_channel.h"
#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_controller.h"

#include "qt_test_helpers.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kivo::e2e::DemoBackend;
using kivo::e2e::json;
using kivo::platform::MethodCall;
using kivo::platform::MethodResult;
using kivo::test::waitUntil;
using namespace std::chrono_literals;

namespace {

QCoro::Task<MethodResult> recordCall(std::vector<MethodCall>* calls, MethodCall call) {
    calls->push_back(std::move(call));
    co_return MethodResult::success();
}

class WorkoutSessionEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display: run under xvfb-run -a";
        ASSERT_TRUE(backend_.start({"--db", db_.filePath("demo.sqlite")}, kivo::e2e::Contract::checked))
            << backend_.error().toStdString();
        channel_.host().setMethodCallHandler(
            [this](MethodCall call) { return recordCall(&hostCalls_, std::move(call)); });
        kivo::module::ModuleOptions options;
        options.overrides.push_back(
            kivo::components::mediaCacheDirectoryProvider.overrideWithValue(cache_.path()));
        module_ = std::make_unique<kivo::module::KivoModule>(channel_.module(), std::move(options));
        ASSERT_NE(module_->window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(module_->window(), kivo::test::scaledMs(5000)));
    }
    void TearDown() override {
        module_.reset();
        kivo::test::spin(20ms);
        backend_.expectContractKept();
    }

    void open(int workoutId) {
        const json message{{"apiKey", "demo-key"},
                           {"userId", "demo-user"},
                           {"apiBaseUrl", backend_.baseUrl().toStdString()},
                           {"startingPage", "workout"},
                           {"workoutId", workoutId}};
        const auto reply = kivo::test::await(
            channel_.host().invokeMethod(QStringLiteral("getResult"), QString::fromStdString(message.dump())));
        ASSERT_TRUE(reply.isSuccess()) << reply.toString().toStdString();
    }

    QQuickItem* find(const QString& name) const { return findIn(module_->window()->contentItem(), name); }
    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (!item || !item->isVisible()) return nullptr;
        if (item->objectName() == name) return item;
        for (auto* child : item->childItems())
            if (auto* found = findIn(child, name)) return found;
        return nullptr;
    }
    // Drawn, with its route at rest (slid in), so a tap lands on it.
    QQuickItem* shown(const QString& name, std::chrono::milliseconds timeout = 20s) const {
        QQuickItem* item = nullptr;
        waitUntil([&] {
            item = find(name);
            if (!item || item->width() <= 0) return false;
            for (auto* p = item->parentItem(); p; p = p->parentItem())
                if (p->objectName().startsWith(QStringLiteral("route-"))) return p->x() == 0 && p->opacity() == 1;
            return true;
        }, timeout);
        return item;
    }
    std::string textOf(const QString& name) const {
        auto* item = shown(name);
        return item ? item->property("text").toString().toStdString() : "<not shown>";
    }
    void tap(const QString& name) {
        QQuickItem* item = shown(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        // A navigator view holds input back while a route enters.
        waitUntil([&] {
            QQuickItem* guard = find(QStringLiteral("navigatorInputGuard"));
            return !guard || !guard->property("enabled").toBool();
        });
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(module_->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    bool sessionDropped() const {
        return waitUntil([&] { return !module_->container().exists(kivo::components::workoutSessionControllerProvider); }, 10s);
    }
    std::vector<MethodCall> reports() const {
        std::vector<MethodCall> out;
        for (const auto& c : hostCalls_)
            if (c.method == "receiveResult") out.push_back(c);
        return out;
    }
    // The /api/ requests of the backend's log, as "METHOD path?query".
    std::vector<std::string> apiRequests(std::vector<json>* events = nullptr) const {
        std::vector<std::string> out;
        const auto log = backend_.log();
        if (!log) return {"<no log>"};
        for (const auto& r : *log) {
            const std::string path = r.value("path", "");
            if (path.rfind("/api/", 0) != 0) continue;
            const std::string query = r.value("query", "");
            out.push_back(r.value("method", "") + " " + path + (query.empty() ? "" : "?" + query) + " " +
                          std::to_string(r.value("status", 0)));
            if (events && path == "/api/v1/events") events->push_back(json::parse(r.value("body", "null"), nullptr, false));
        }
        return out;
    }

    QTemporaryDir db_;
    QTemporaryDir cache_;
    DemoBackend backend_;
    kivo::platform::InProcessChannel channel_;
    std::vector<MethodCall> hostCalls_;
    std::unique_ptr<kivo::module::KivoModule> module_;
};

}  // namespace

TEST_F(WorkoutSessionEndToEnd, OneExerciseSessionRunsOnItsCountdownsAndReportsOneStartedAndOneCompleted) {
    open(311);
    ASSERT_EQ(textOf(QStringLiteral("sessionDetailsName")), "Quick Plank");
    EXPECT_EQ(textOf(QStringLiteral("sessionDetailsArea")), "Core");
    tap(QStringLiteral("sessionDetailsGetStarted"));

    // The phase screen's countdown ends by itself (6 s) and shows what comes up.
    ASSERT_NE(shown(QStringLiteral("workoutSessionPhaseScreen")), nullptr);
    EXPECT_EQ(textOf(QStringLiteral("sessionPhaseNumber")), "Phase 1 / 1");
    EXPECT_EQ(textOf(QStringLiteral("sessionPhaseBlockName")), "Main Set");
    ASSERT_NE(shown(QStringLiteral("workoutSessionComingUpScreen"), 15s), nullptr);
    EXPECT_EQ(textOf(QStringLiteral("sessionCountdownCaption")), "GET READY");
    EXPECT_EQ(textOf(QStringLiteral("sessionComingUpName")), "Forearm Plank");

    // Next, then the exercise plays its 5 s (+1) from the cached or streamed video to the end.
    tap(QStringLiteral("sessionComingUpNext"));
    ASSERT_NE(shown(QStringLiteral("workoutSessionExerciseContent")), nullptr);
    EXPECT_EQ(textOf(QStringLiteral("sessionExerciseName")), "Forearm Plank");
    auto* move = shown(QStringLiteral("sessionExerciseMove"));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->property("label").toString().toStdString(), "Last move");
    ASSERT_NE(shown(QStringLiteral("workoutSessionCompleteScreen"), 30s), nullptr)
        << "the exercise's countdown did not end";
    EXPECT_EQ(textOf(QStringLiteral("sessionCompleteWorkoutName")), "Quick Plank");
    EXPECT_TRUE(reports().empty());

    // The overview was the first page: closing the completion closes the module and reports.
    tap(QStringLiteral("sessionCompleteClose"));
    ASSERT_TRUE(waitUntil([&] { return !reports().empty(); }, 10s));
    const auto report = reports();
    ASSERT_EQ(report.size(), 1u);
    ASSERT_NE(report[0].arguments.text(), nullptr);
    EXPECT_EQ(report[0].arguments.text()->toStdString(),
              R"({"assessmentsStarted":0,"assessmentsSubmitted":0,"exercisesViewed":0,"workoutsStarted":1,"workoutsCompleted":1})");

    // One generation and one event per count, each answered; the events arrive in the order
    // they were counted (the completion comes seconds after the start).
    std::vector<json> events;
    std::vector<std::string> requests;
    waitUntil([&] {
        events.clear();
        requests = apiRequests(&events);
        return events.size() >= 2;
    }, 10s);
    EXPECT_EQ(requests, (std::vector<std::string>{
                            "GET /api/v1/workout_templates/311/generate_workout?user_id=demo-user 200",
                            "POST /api/v1/events 200",
                            "POST /api/v1/events 200",
                        }));
    ASSERT_EQ(events.size(), 2u);
    const json started{{"user_id", "demo-user"}, {"name", "workout_started"}, {"ref_type", nullptr},
                       {"ref_id", nullptr}, {"properties", nullptr}};
    json completed = started;
    completed["name"] = "workout_completed";
    EXPECT_EQ(events[0], started);
    EXPECT_EQ(events[1], completed);
}

TEST_F(WorkoutSessionEndToEnd, LeavingTheExerciseMidCountdownRecordsOnlyTheStarts) {
    open(311);
    tap(QStringLiteral("sessionDetailsGetStarted"));
    tap(QStringLiteral("sessionPhaseNext"));
    tap(QStringLiteral("sessionComingUpNext"));
    // Leave while the exercise's countdown, video and audio run.
    auto* controls = shown(QStringLiteral("sessionExerciseControls"));
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(waitUntil([&] { return controls->property("isPlaying").toBool(); }, 20s));
    tap(QStringLiteral("sessionExerciseBack"));
    tap(QStringLiteral("alertCancel"));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("sessionExercisesPage")) == nullptr; }, 10s));

    // Closing the page drops the session: started again, it begins at block 1, and the
    // phase screen's back arrow ends it too.
    ASSERT_TRUE(sessionDropped());
    tap(QStringLiteral("sessionDetailsGetStarted"));
    ASSERT_NE(shown(QStringLiteral("workoutSessionPhaseScreen")), nullptr);
    tap(QStringLiteral("sessionPhaseBack"));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("sessionExercisesPage")) == nullptr; }, 10s));
    ASSERT_TRUE(sessionDropped());
    tap(QStringLiteral("sessionDetailsBack"));
    ASSERT_TRUE(waitUntil([&] { return !reports().empty(); }, 10s));
    ASSERT_NE(reports()[0].arguments.text(), nullptr);
    EXPECT_EQ(reports()[0].arguments.text()->toStdString(),
              R"({"assessmentsStarted":0,"assessmentsSubmitted":0,"exercisesViewed":0,"workoutsStarted":2,"workoutsCompleted":0})");
}

// The host sends its configuration again while the exercise plays (same starting page, other
// colours): the session plays on to its end; the counters start again with the message.
TEST_F(WorkoutSessionEndToEnd, ANewConfigurationWhileTheSessionPlaysLetsItFinish) {
    open(311);
    tap(QStringLiteral("sessionDetailsGetStarted"));
    tap(QStringLiteral("sessionPhaseNext"));
    tap(QStringLiteral("sessionComingUpNext"));
    auto* controls = shown(QStringLiteral("sessionExerciseControls"));
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(waitUntil([&] { return controls->property("isPlaying").toBool(); }, 20s));

    const json message{{"apiKey", "demo-key"},
                       {"userId", "demo-user"},
                       {"apiBaseUrl", backend_.baseUrl().toStdString()},
                       {"startingPage", "workout"},
                       {"workoutId", 311},
                       {"primaryColor", "#FF112233"}};
    const auto reply = kivo::test::await(
        channel_.host().invokeMethod(QStringLiteral("getResult"), QString::fromStdString(message.dump())));
    ASSERT_TRUE(reply.isSuccess()) << reply.toString().toStdString();
    EXPECT_TRUE(module_->container().exists(kivo::components::workoutSessionControllerProvider));

    ASSERT_NE(shown(QStringLiteral("workoutSessionCompleteScreen"), 30s), nullptr)
        << "the session did not play to its end";
    tap(QStringLiteral("sessionCompleteClose"));
    ASSERT_TRUE(waitUntil([&] { return !reports().empty(); }, 10s));
    ASSERT_NE(reports()[0].arguments.text(), nullptr);
    EXPECT_EQ(reports()[0].arguments.text()->toStdString(),
              R"({"assessmentsStarted":0,"assessmentsSubmitted":0,"exercisesViewed":0,"workoutsStarted":0,"workoutsCompleted":1})");
}

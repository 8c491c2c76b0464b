// The relief flow's screens against a real server on 127.0.0.1: the models without a window
// (pages in order, the answers sent, the closing page's buttons, leaving mid-request), then
// the pages in a real window with screenshots in <build>/screenshots/.

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/features/relief/relief_providers.h"
#include "kivo_components/features/relief/relief_screens.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "platform/navigation/navigator.h"
#include "state/qml_bridge.h"

#include "support/quick_fixture.h"
#include "qt_test_helpers.h"
#include "test_server.h"
#include "support/module_keys_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

using namespace kivo::components;
using kivo::api::ordered_json;
using kivo::test::QuickFixture;
using kivo::test::waitUntil;

namespace {

ordered_json page(const char* type, std::int64_t node, std::int64_t id) {
    return {{"node_id", node}, {"page", {{"type", type}, {"id", id}}}};
}

ordered_json assessmentJson(std::int64_t id) {
    return {{"id", id},
            {"partner_id", 1},
            {"label", "Back Comfort Check"},
            {"assessment_type", "Multiple Choice"},
            {"cues", ordered_json::array()},
            {"description", "How does it feel?"},
            {"available_assessment_values",
             ordered_json::array({{{"id", 1}, {"description", "No pain"}, {"assessment_id", id}, {"value", "none"}},
                                  {{"id", 2}, {"description", "Severe pain"}, {"assessment_id", id}, {"value", "severe"}}})},
            {"is_bilateral", false},
            {"assessment_question", "How does your lower back feel right now?"}};
}

// A relief backend answering by the current node, and the assessment the pages show.
class Backend : public kivo::test::TestServer {
public:
    Backend() {
        raw().set_keep_alive_max_count(1);
        post("/api/v1/relief/[0-9]+/next_page", [this](const httplib::Request& req, httplib::Response& res) {
            const auto node = ordered_json::parse(req.body).at("current_node").get<std::int64_t>();
            if (node == slowNode) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::lock_guard l(m);
            const auto it = results.find(node);
            if (it == results.end()) {
                res.status = 500;
                res.set_content("down", "text/plain");
                return;
            }
            res.set_content(ordered_json{{"result", it->second}}.dump(), "application/json");
        });
        get("/api/v1/assessments/([0-9]+)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(ordered_json{{"result", assessmentJson(std::stoll(req.matches[1]))}}.dump(),
                            "application/json");
        });
        postFixed("/api/v1/events", 200, "{}");
    }
    std::vector<ordered_json> bodies() const {
        std::vector<ordered_json> out;
        for (const auto& r : requests())
            if (r.method == "POST" && r.path.find("/next_page") != std::string::npos)
                out.push_back(ordered_json::parse(r.body));
        return out;
    }
    std::mutex m;
    std::map<std::int64_t, ordered_json> results{{0, page("Assessment", 3, 10)},
                                                 {3, page("Prescription", 4, 21)},
                                                 {4, ordered_json::object()}};
    std::atomic<std::int64_t> slowNode{-1};
};

class Relief : public ::testing::Test {
protected:
    void start(std::int64_t reliefId = 1) {
        ModuleKeys keys = kivo::test::moduleKeys(backend.baseUrl(), "relief");
        keys.reliefId = reliefId;
        c = std::make_unique<kivo::state::Container>(std::vector<kivo::state::Override>{
            moduleKeysManagerProvider.overrideWithState(keys),
            mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path()),
            navigatorProvider.overrideWithValue(&nav),
            closeModuleProvider.overrideWithValue(CloseModule{[this] { ++closes; }}),
        });
        nav.push(reliefRoute(reliefId));
    }
    std::unique_ptr<ReliefFlowPageModel> flowModel(std::int64_t reliefId = 1) {
        auto m = std::make_unique<ReliefFlowPageModel>();
        m->setReliefId(QString::number(reliefId));
        m->setContainer(c.get());
        return m;
    }
    static bool becomes(const ReliefFlowPageModel& m, ReliefScreenKind::Value screen, QString pageId = {}) {
        const bool ok = waitUntil([&] { return m.view().screen == screen && m.view().pageId == pageId; });
        if (!ok) ADD_FAILURE() << int(m.view().screen) << " " << m.view().pageId.toStdString();
        return ok;
    }

    Backend backend;
    QTemporaryDir cacheDir;
    kivo::platform::Navigator nav;
    int closes = 0;
    std::unique_ptr<kivo::state::Container> c;
};

AssessmentAnswers bilateral(const char* id, const char* left, const char* right) {
    return {ordered_json{{id, {{"left_value", left}, {"right_value", right}}}}};
}

AssessmentAnswers answer(const char* id, const char* value) { return {ordered_json{{id, value}}}; }

}  // namespace

TEST_F(Relief, WelcomeGetStartedOpensTheFlowPage) {
    start(7);
    ReliefPageModel welcome;
    welcome.setReliefId(QStringLiteral("7"));
    welcome.setContainer(c.get());
    welcome.getStarted();
    EXPECT_EQ(nav.routeNames(), (QStringList{"relief", "relief-flow"}));
    EXPECT_EQ(nav.top()->arguments.value("reliefId").toLongLong(), 7);
}

TEST_F(Relief, ThreeResponsesShowAssessmentPlayerAndClosingPage) {
    start();
    auto flow = flowModel();
    ASSERT_TRUE(becomes(*flow, ReliefScreenKind::Assessment, "10"));
    flow->next();  // the player's action on an assessment page does nothing
    flow->submitAnswers(bilateral("10", "2", "4"));
    EXPECT_EQ(flow->view().screen, ReliefScreenKind::Loading);
    ASSERT_TRUE(becomes(*flow, ReliefScreenKind::Prescription, "21"));
    flow->submitAnswers(answer("10", "9"));  // not an assessment page
    flow->next();
    ASSERT_TRUE(becomes(*flow, ReliefScreenKind::Success));

    const auto bodies = backend.bodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], ordered_json::parse(R"({"current_node":0,"assessment_values":{}})"));
    for (std::size_t i = 1; i < 3; ++i)
        EXPECT_EQ(bodies[i].at("assessment_values"),
                  ordered_json({{"10", "{left_value: 2, right_value: 4}"}}))
            << i;
    EXPECT_EQ(bodies[1].at("current_node"), 3);
    EXPECT_EQ(bodies[2].at("current_node"), 4);
}

TEST_F(Relief, ClosingPageTryAnotherMoveRestartsAndLeaveForNowCloses) {
    start();
    auto flow = flowModel();
    ASSERT_TRUE(becomes(*flow, ReliefScreenKind::Assessment, "10"));
    flow->submitAnswers(answer("10", "severe"));
    ASSERT_TRUE(becomes(*flow, ReliefScreenKind::Prescription, "21"));
    flow->next();
    ASSERT_TRUE(becomes(*flow, ReliefScreenKind::Success));
    flow->tryAnotherMove();
    ASSERT_TRUE(becomes(*flow, ReliefScreenKind::Assessment, "10"));
    const auto bodies = backend.bodies();
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(bodies[3], ordered_json::parse(R"({"current_node":0,"assessment_values":{"10":"severe"}})"));
    EXPECT_EQ(closes, 0);
    flow->leaveForNow();
    EXPECT_EQ(closes, 1);
}

TEST_F(Relief, LeavingWhileAPageIsAskedForLosesNothing) {
    start();
    backend.slowNode = 3;
    {
        auto flow = flowModel();
        ASSERT_TRUE(becomes(*flow, ReliefScreenKind::Assessment, "10"));
        flow->submitAnswers(answer("10", "none"));
        ASSERT_TRUE(waitUntil([&] { return backend.requestCount() == 2; }));  // the page's request is out
    }  // the flow page goes (back) while its request runs
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c->read(reliefFlowViewProvider(1));
        return v.screen == kivo::relief::ReliefScreen::prescription;
    }));
    auto again = flowModel();
    EXPECT_EQ(again->view().screen, ReliefScreenKind::Prescription);
    EXPECT_EQ(backend.bodies().size(), 2u);  // no new first request
}

TEST_F(Relief, AFailedRequestShowsTheErrorAndStays) {
    {
        std::lock_guard l(backend.m);
        backend.results.erase(3);
    }
    start();
    auto flow = flowModel();
    ASSERT_TRUE(becomes(*flow, ReliefScreenKind::Assessment, "10"));
    flow->submitAnswers(answer("10", "none"));
    ASSERT_TRUE(becomes(*flow, ReliefScreenKind::Error));
    flow.reset();
    auto again = flowModel();
    EXPECT_EQ(again->view().screen, ReliefScreenKind::Error);
    EXPECT_EQ(backend.bodies().size(), 2u);
}

// ---- in a window -------------------------------------------------------------------------

class ReliefScreens : public Relief {
protected:
    void show(const char* file, const QVariantMap& properties) {
        kivo::state::setContextContainer(f.engine().rootContext(), c.get());
        QString qml = QStringLiteral("import QtQuick\nimport Kivo\nimport Kivo.Relief\n%1 {").arg(QString::fromLatin1(file));
        for (auto it = properties.begin(); it != properties.end(); ++it)
            qml += QStringLiteral(" %1: \"%2\";").arg(it.key(), it.value().toString());
        qml += QStringLiteral(" }");
        ASSERT_TRUE(f.loadQml(qml)) << f.errors().toStdString();
    }
    QString text(const QString& objectName) {
        QQuickItem* item = f.find(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    bool visible(const QString& objectName) {
        QQuickItem* item = f.find(objectName);
        return item && item->isVisible();
    }
    QuickFixture f;
};

TEST_F(ReliefScreens, WelcomePage) {
    start();
    show("ReliefPage", {{"reliefId", "1"}});
    EXPECT_EQ(text("reliefWelcomeTitle"), "Welcome message");
    EXPECT_EQ(text("reliefWelcomeText"), "A bit of context to let them know what they're in for.");
    f.grab("relief-welcome");
    f.tap(f.find("reliefGetStarted"));
    EXPECT_EQ(nav.routeNames(), (QStringList{"relief", "relief-flow"}));
    f.tap(f.find("reliefClose"));
    EXPECT_EQ(closes, 1);
}

TEST_F(ReliefScreens, FlowPageFromLoadingToTheAssessmentAndTheClosingPage) {
    backend.slowNode = 0;
    start();
    show("ReliefFlowPage", {{"reliefId", "1"}});
    ASSERT_TRUE(waitUntil([&] { return visible("reliefFlowLoading"); }));
    f.grab("relief-loading");
    ASSERT_TRUE(waitUntil([&] { return visible("assessmentContent"); }));
    ASSERT_TRUE(waitUntil([&] { return f.find("assessmentQuestion") != nullptr; }));
    f.settle();
    f.grab("relief-assessment");

    // The closing page, with its two buttons.
    {
        std::lock_guard l(backend.m);
        backend.results[3] = ordered_json::object();
    }
    c->read(reliefFlowControllerProvider(1).notifier()).fetchNextPage(ordered_json{{"10", "none"}});
    ASSERT_TRUE(waitUntil([&] { return visible("reliefFlowSuccessPage"); }));
    EXPECT_EQ(text("reliefSuccessTitle"), "Confirmation message");
    EXPECT_EQ(text("reliefSuccessText"),
              "Based on user responses and re-assessments, giving option to go through another circuit "
              "or leave for now.");
    EXPECT_EQ(f.find("reliefTryAnotherMove")->property("text").toString(), "TRY ANOTHER MOVE");
    EXPECT_EQ(f.find("reliefLeaveForNow")->property("text").toString(), "LEAVE FOR NOW");
    f.grab("relief-success");
    f.tap(f.find("reliefLeaveForNow"));
    EXPECT_EQ(closes, 1);
    f.tap(f.find("reliefTryAnotherMove"));
    ASSERT_TRUE(waitUntil([&] { return visible("assessmentContent"); }));
    EXPECT_EQ(backend.bodies().back().at("current_node"), 0);
}

TEST_F(ReliefScreens, InfographicAndErrorPages) {
    {
        std::lock_guard l(backend.m);
        backend.results[0] = page("Infographic", 5, 2);
    }
    start();
    show("ReliefFlowPage", {{"reliefId", "1"}});
    ASSERT_TRUE(waitUntil([&] { return visible("reliefInfographic"); }));
    EXPECT_EQ(text("reliefInfographic"), "Infographic");
    f.grab("relief-infographic");

    show("ReliefFlowPage", {{"reliefId", "2"}});  // another flow: node 0 fails for it
    {
        std::lock_guard l(backend.m);
        backend.results.erase(0);
    }
    c->read(reliefFlowControllerProvider(2).notifier()).restart();
    ASSERT_TRUE(waitUntil([&] { return visible("errorScreen"); }));
    f.grab("relief-error");
}

// The relief flow: answers, the view rule, and the controller in a real container against a
// real server on 127.0.0.1.

#include "relief_flow/relief_flow.h"
#include "relief_flow/relief_flow_controller.h"

#include "kivo_api/kivo_api.h"

#include "qt_test_helpers.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace kivo::relief;
using kivo::api::KivoApi;
using kivo::api::SidedAssessmentValue;
using kivo::state::Container;
using kivo::state::Ref;
using kivo::test::await;
using kivo::test::waitUntil;

namespace {

// --- the client the controller uses: replaced whenever the base URL changes ---------------

struct BaseUrl : kivo::state::Notifier<std::string> {
    std::string build() { return ""; }
    void set(std::string url) { setState(std::move(url)); }
};
inline const kivo::state::NotifierProvider<BaseUrl> baseUrlProvider{"baseUrlProvider"};
inline const kivo::state::Provider<ApiClientPtr> clientProvider{
    "clientProvider",
    [](Ref& ref) { return std::make_shared<const KivoApi>("key", ref.watch(baseUrlProvider)); },
    {.keepAlive = true}};
inline const kivo::state::AsyncNotifierProviderFamily<ReliefFlowController, std::int64_t>
    flowProvider{"flowProvider",
                 reliefFlowControllerFactory([](Ref& ref) { return ref.watch(clientProvider); }),
                 {.keepAlive = true}};

// --- a backend that answers by the current node --------------------------------------------

class Backend : public kivo::test::TestServer {
public:
    // node -> the result object; a node not listed gets 400.
    explicit Backend(std::map<std::int64_t, ordered_json> results) : results_(std::move(results)) {
        raw().set_keep_alive_max_count(1);
        post("/api/v1/relief/[0-9]+/next_page", [this](const httplib::Request& req, httplib::Response& res) {
            const auto node = ordered_json::parse(req.body).at("current_node").get<std::int64_t>();
            if (node == slowNode) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const auto it = results_.find(node);
            if (it == results_.end() || node == failingNode) {
                res.status = 500;
                res.set_content("down", "text/plain");
                return;
            }
            res.set_content(ordered_json{{"result", it->second}}.dump(), "application/json");
        });
    }
    std::vector<ordered_json> bodies() const {
        std::vector<ordered_json> out;
        for (const auto& r : requests()) out.push_back(ordered_json::parse(r.body));
        return out;
    }
    std::vector<std::int64_t> nodes() const {
        std::vector<std::int64_t> out;
        for (const auto& b : bodies()) out.push_back(b.at("current_node").get<std::int64_t>());
        return out;
    }
    std::atomic<std::int64_t> slowNode{-1};
    std::atomic<std::int64_t> failingNode{-1};

private:
    std::map<std::int64_t, ordered_json> results_;
};

ordered_json page(const char* type, std::int64_t node, std::int64_t id) {
    return {{"node_id", node}, {"page", {{"type", type}, {"id", id}}}};
}

// Nodes 0 -> 3 (assessment 10) -> 4 (prescription 21) -> end.
std::map<std::int64_t, ordered_json> threeSteps() {
    return {{0, page("Assessment", 3, 10)}, {3, page("Prescription", 4, 21)}, {4, ordered_json::object()}};
}

struct Flow {
    explicit Flow(const Backend& backend, std::int64_t reliefId = 1) : id(reliefId) {
        container.read(baseUrlProvider.notifier()).set(backend.baseUrl());
        watch = container.watch(flowProvider(id), [] {});
    }
    ReliefFlowValue value() { return container.read(flowProvider(id)); }
    ReliefFlowView view() { return reliefFlowView(value()); }
    ReliefFlowController& controller() { return container.read(flowProvider(id).notifier()); }
    bool settle() {
        return waitUntil([this] { return !value().isLoading(); });
    }
    ReliefFlowView step(std::optional<ordered_json> values = std::nullopt) {
        await(controller().fetchNextPage(std::move(values)));
        return view();
    }

    std::int64_t id;
    Container container;
    kivo::state::Subscription watch;
};

const ordered_json kBilateral = answerMap({{10, SidedAssessmentValue{"2", "4"}}});

}  // namespace

TEST(ReliefAnswers, TextFormsOfOneAndTwoSidedAnswers) {
    EXPECT_EQ(answerText("Moderate"), "Moderate");
    EXPECT_EQ(answerText(kBilateral.at("10")), "{left_value: 2, right_value: 4}");
    EXPECT_EQ(answerText(ordered_json::parse(R"([1, "a", null, true])")), "[1, a, null, true]");
    EXPECT_EQ(withAnswers({{"10", "old"}, {"13", "Mild"}}, kBilateral),
              (ReliefAnswers{{"10", "{left_value: 2, right_value: 4}"}, {"13", "Mild"}}));
    EXPECT_EQ(withAnswers({{"13", "Mild"}}, ordered_json::object()), (ReliefAnswers{{"13", "Mild"}}));
    EXPECT_THROW(withAnswers({}, ordered_json::array({"10"})), std::invalid_argument);
}

TEST(ReliefFlowViewRule, WhatThePageShows) {
    using V = ReliefFlowValue;
    const kivo::api::ReliefResponse assessment{3, kivo::api::Page{PageType::assessment, 10}};
    struct Case {
        V value;
        ReliefFlowView view;
    } cases[] = {
        {V::loading(), {ReliefScreen::loading, 0}},
        {V::data(assessment).asReloading(), {ReliefScreen::loading, 0}},
        {V::data(assessment).asRefreshing(), {ReliefScreen::loading, 0}},
        {V::data(assessment).withError(std::make_exception_ptr(NoCurrentNodeError())), {ReliefScreen::error, 0}},
        {V::data(assessment), {ReliefScreen::assessment, 10}},
        {V::data({4, kivo::api::Page{PageType::prescription, 21}}), {ReliefScreen::prescription, 21}},
        {V::data({5, kivo::api::Page{PageType::infographic, 2}}), {ReliefScreen::infographic, 2}},
        {V::data({std::nullopt, kivo::api::Page{PageType::assessment, 1}}), {ReliefScreen::success, 0}},
        {V::data({}), {ReliefScreen::success, 0}},
        {V::data({6, std::nullopt}), {ReliefScreen::error, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(reliefFlowView(c.value), c.view) << kivo::platform::toText(c.view);
}

TEST(ReliefFlowController, ThreeResponsesGiveAssessmentPlayerAndClosingPage) {
    Backend backend(threeSteps());
    Flow flow(backend);
    ASSERT_TRUE(flow.settle());
    EXPECT_EQ(flow.view(), (ReliefFlowView{ReliefScreen::assessment, 10}));
    EXPECT_EQ(flow.step(kBilateral), (ReliefFlowView{ReliefScreen::prescription, 21}));
    EXPECT_EQ(flow.step(), (ReliefFlowView{ReliefScreen::success, 0}));

    EXPECT_EQ(backend.nodes(), (std::vector<std::int64_t>{0, 3, 4}));
    const auto bodies = backend.bodies();
    EXPECT_EQ(backend.requests()[0].body, R"({"current_node":0,"assessment_values":{}})");
    for (std::size_t i = 1; i < bodies.size(); ++i)
        EXPECT_EQ(bodies[i].at("assessment_values"),
                  ordered_json({{"10", "{left_value: 2, right_value: 4}"}}))
            << i;
    EXPECT_EQ(backend.requests()[0].path, "/api/v1/relief/1/next_page");
}

TEST(ReliefFlowController, TheSameAssessmentAnsweredTwiceSendsTheLaterAnswer) {
    // Every node leads to the next one with the same assessment.
    std::map<std::int64_t, ordered_json> loop;
    for (std::int64_t n = 0; n < 4; ++n) loop[n] = page("Assessment", n + 1, 10);
    Backend backend(loop);
    Flow flow(backend);
    ASSERT_TRUE(flow.settle());
    flow.step(ordered_json{{"10", "Mild"}});
    flow.step(ordered_json{{"13", "None"}});
    flow.step(ordered_json{{"10", "Severe"}});
    EXPECT_EQ(backend.bodies().back().at("assessment_values"),
              ordered_json({{"10", "Severe"}, {"13", "None"}}));
    EXPECT_EQ(flow.controller().newValues(), (ReliefAnswers{{"10", "Severe"}, {"13", "None"}}));
}

TEST(ReliefFlowController, InfographicPage) {
    Backend backend({{0, page("Infographic", 1, 5)}});
    Flow flow(backend);
    ASSERT_TRUE(flow.settle());
    EXPECT_EQ(flow.view(), (ReliefFlowView{ReliefScreen::infographic, 5}));
}

TEST(ReliefFlowController, ReopeningAfterLeavingShowsTheLastPageWithoutANewRequest) {
    Backend backend(threeSteps());
    Flow flow(backend);
    ASSERT_TRUE(flow.settle());
    flow.step(ordered_json{{"10", "Mild"}});
    flow.watch.cancel();  // the flow page goes
    // The holder is kept: the dispose check of the next event loop turn leaves it.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    ASSERT_TRUE(waitUntil([&] { return turned; }));
    flow.watch = flow.container.watch(flowProvider(1), [] {});
    EXPECT_EQ(flow.view(), (ReliefFlowView{ReliefScreen::prescription, 21}));
    EXPECT_EQ(backend.requestCount(), 2u);
}

TEST(ReliefFlowController, AFailedRequestShowsTheErrorAndStaysThere) {
    Backend backend(threeSteps());
    backend.failingNode = 3;
    Flow flow(backend);
    ASSERT_TRUE(flow.settle());
    EXPECT_EQ(flow.step(ordered_json{{"10", "Mild"}}).screen, ReliefScreen::error);
    flow.watch.cancel();
    flow.watch = flow.container.watch(flowProvider(1), [] {});
    EXPECT_EQ(flow.view().screen, ReliefScreen::error);
    EXPECT_EQ(backend.requestCount(), 2u);
    // The answers are still there for any later request.
    EXPECT_EQ(flow.controller().newValues(), (ReliefAnswers{{"10", "Mild"}}));
}

TEST(ReliefFlowController, NoRequestWithoutANode) {
    Backend backend({{0, ordered_json::object()}});
    Flow flow(backend);
    ASSERT_TRUE(flow.settle());
    EXPECT_EQ(flow.view().screen, ReliefScreen::success);
    EXPECT_EQ(flow.step().screen, ReliefScreen::error);
    EXPECT_EQ(backend.requestCount(), 1u);
    EXPECT_THROW(std::rethrow_exception(flow.value().error()), NoCurrentNodeError);
}

TEST(ReliefFlowController, AnswersThatAreNotAMapChangeNothing) {
    Backend backend(threeSteps());
    Flow flow(backend);
    ASSERT_TRUE(flow.settle());
    EXPECT_THROW(await(flow.controller().fetchNextPage(ordered_json("10"))), std::invalid_argument);
    EXPECT_EQ(flow.view(), (ReliefFlowView{ReliefScreen::assessment, 10}));
    EXPECT_TRUE(flow.controller().newValues().empty());
    EXPECT_EQ(backend.requestCount(), 1u);
}

TEST(ReliefFlowController, ANewClientRestartsAtNodeZeroWithTheAnswersKept) {
    Backend backend(threeSteps());
    Backend other(threeSteps());
    Flow flow(backend);
    ASSERT_TRUE(flow.settle());
    flow.step(ordered_json{{"10", "Mild"}});
    flow.container.read(baseUrlProvider.notifier()).set(other.baseUrl());
    EXPECT_EQ(flow.view().screen, ReliefScreen::loading);
    ASSERT_TRUE(flow.settle());
    EXPECT_EQ(flow.view(), (ReliefFlowView{ReliefScreen::assessment, 10}));
    ASSERT_EQ(other.requestCount(), 1u);
    EXPECT_EQ(other.requests()[0].body, R"({"current_node":0,"assessment_values":{"10":"Mild"}})");
}

TEST(ReliefFlowController, RestartAsksForNodeZeroAgain) {
    Backend backend(threeSteps());
    Flow flow(backend);
    ASSERT_TRUE(flow.settle());
    flow.step(kBilateral);
    flow.step();
    ASSERT_EQ(flow.view().screen, ReliefScreen::success);
    flow.controller().restart();
    EXPECT_EQ(flow.view().screen, ReliefScreen::loading);
    ASSERT_TRUE(flow.settle());
    EXPECT_EQ(flow.view(), (ReliefFlowView{ReliefScreen::assessment, 10}));
    EXPECT_EQ(backend.nodes(), (std::vector<std::int64_t>{0, 3, 4, 0}));
    EXPECT_EQ(backend.bodies().back().at("assessment_values").size(), 1u);
}

TEST(ReliefFlowController, AnAnswerThatArrivesAfterARestartIsDropped) {
    Backend backend(threeSteps());
    Backend other(threeSteps());
    Flow flow(backend);
    ASSERT_TRUE(flow.settle());
    backend.slowNode = 3;
    auto step = flow.controller().fetchNextPage(ordered_json{{"10", "Mild"}});
    // The keys change while the step's request runs: the flow starts again on the new client.
    flow.container.read(baseUrlProvider.notifier()).set(other.baseUrl());
    ASSERT_TRUE(flow.settle());
    await(std::move(step));
    EXPECT_EQ(backend.requestCount(), 2u);
    EXPECT_EQ(flow.view(), (ReliefFlowView{ReliefScreen::assessment, 10}));
}

TEST(ReliefFlowController, LeavingWhileTheRequestRunsLosesNothing) {
    Backend backend(threeSteps());
    backend.slowNode = 3;
    Flow flow(backend);
    ASSERT_TRUE(flow.settle());
    auto step = flow.controller().fetchNextPage(ordered_json{{"10", "Mild"}});
    flow.watch.cancel();
    await(std::move(step));
    flow.watch = flow.container.watch(flowProvider(1), [] {});
    EXPECT_EQ(flow.view(), (ReliefFlowView{ReliefScreen::prescription, 21}));
    EXPECT_EQ(backend.requestCount(), 2u);
}

TEST(ReliefFlowController, TheModuleMayCloseWhileARequestRuns) {
    Backend backend(threeSteps());
    backend.slowNode = 0;
    std::weak_ptr<ReliefFlowController> controller;
    {
        Flow flow(backend);
        controller = flow.container.notifierHandle(flowProvider(1).notifier());
    }
    // The container went first; the request's frame holds the controller until the answer
    // arrives, finds nobody and is dropped.
    EXPECT_FALSE(controller.expired());
    ASSERT_TRUE(waitUntil([&] { return controller.expired(); }));
    EXPECT_EQ(backend.requestCount(), 1u);
}

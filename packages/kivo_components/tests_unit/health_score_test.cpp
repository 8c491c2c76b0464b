// The health score without a window: its records, the controller's short and full lists
// against a loopback backend, the screen's view and its toggle, and leaving the screen while
// its requests run.

#include "kivo_components/features/health_score/health_score_controller.h"
#include "kivo_components/features/health_score/health_score_screens.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/health_score_repository_provider.h"


#include "qt_test_helpers.h"
#include "test_server.h"
#include "wire_json.h"
#include "support/module_keys_fixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

using namespace kivo::components;
using kivo::health_score::HealthScoreState;
using kivo::health_score::UserBodyFlag;
using kivo::platform::ordered_json;
using kivo::test::waitUntil;

namespace {

using kivo::test::wire::bodyFlags;
using kivo::test::wire::successEnvelope;

const std::vector<std::pair<std::string, std::string>> kFiveFlags{
    {"Neck", "GREEN"}, {"Shoulders", "RED"}, {"Hips", "RED"}, {"Knees", "YELLOW"}, {"Ankles", "YELLOW"}};

// A scripted envelope backend on 127.0.0.1 whose answers can be held back.
class HealthBackend {
public:
    HealthBackend() {
        server.raw().set_keep_alive_max_count(1);
        setScore(R"({"success":true,"result":{"movement_health_score":42}})");
        setFlags(successEnvelope(bodyFlags(kFiveFlags)));
        server.get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++arrived_;
            released_.wait(lock, [&] { return !held_.count(req.path); });
            const auto it = answers_.find(req.path);
            res.status = it == answers_.end() ? 404 : it->second.first;
            res.set_content(it == answers_.end() ? "{}" : it->second.second, "application/json");
        });
    }
    ~HealthBackend() { release(); }

    void setScore(std::string body, int status = 200) { answer("/api/v1/movement_health/score", status, std::move(body)); }
    void setFlags(std::string body, int status = 200) {
        answer("/api/v1/body_segments/user_body_flags", status, std::move(body));
    }
    void answer(const std::string& path, int status, std::string body) {
        std::lock_guard lock(mutex_);
        answers_[path] = {status, std::move(body)};
    }
    // Requests for `path` wait until released.
    void hold(const std::string& path) {
        std::lock_guard lock(mutex_);
        held_.insert(path);
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_.clear();
        }
        released_.notify_all();
    }
    int arrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    // "path?query" of every GET, in order.
    std::vector<std::string> gets() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (r.method == "GET") out.push_back(r.path + "?" + r.rawQuery);
        return out;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::set<std::string> held_;
    int arrived_ = 0;
    std::map<std::string, std::pair<int, std::string>> answers_;

public:
    kivo::test::TestServer server;  // last: it stops before the members above go
};

ModuleKeys keysFor(const HealthBackend& backend, std::string userId = "user-1") {
    ModuleKeys keys = kivo::test::moduleKeys(backend.server.baseUrl(), "movement-health-dashboard", std::move(userId));
    return keys;
}

}  // namespace

// ---- records ----

TEST(HealthScoreRecords, FlagReadsWritesAndPrints) {
    const auto flag = UserBodyFlag::fromJson(
        ordered_json::parse(R"({"label":"Shoulders","status":"RED","body_segment_id":2,"extra":1})"));
    EXPECT_EQ(flag, (UserBodyFlag{.bodySegmentId = 2, .status = "RED", .label = "Shoulders"}));
    EXPECT_EQ(flag.toJson().dump(), R"({"body_segment_id":2,"status":"RED","label":"Shoulders"})");
    EXPECT_EQ(flag.toString(), "UserBodyFlag(bodySegmentId: 2, status: RED, label: Shoulders)");

    const HealthScoreState state{.score = 42, .userBodyFlags = {flag}, .totalBodyFlags = 5};
    EXPECT_EQ(state.toString(),
              "HealthScoreState(score: 42, userBodyFlags: [UserBodyFlag(bodySegmentId: 2, status: "
              "RED, label: Shoulders)], totalBodyFlags: 5)");
    EXPECT_NE(state, (HealthScoreState{.score = 42, .userBodyFlags = {}, .totalBodyFlags = 5}));
}

TEST(HealthScoreRecords, ShortListIsEverythingBelowFiveElseTheFirstThree) {
    auto flags = [](int n) {
        std::vector<UserBodyFlag> out;
        for (int i = 0; i < n; ++i) out.push_back({.bodySegmentId = i, .status = "RED", .label = "x"});
        return out;
    };
    const struct {
        int count;
        std::size_t listed;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {5, 3}, {9, 3}};
    for (const auto& c : cases) {
        const auto shortList = kivo::health_score::shortListOf(flags(c.count));
        ASSERT_EQ(shortList.size(), c.listed) << c.count;
        for (std::size_t i = 0; i < shortList.size(); ++i) EXPECT_EQ(shortList[i].bodySegmentId, i);
    }
}

// ---- controller and screen models ----

namespace {

class HealthScoreScreen : public ::testing::Test {
protected:
    void start(std::string userId = "user-1") {
        container = std::make_unique<kivo::state::Container>(
            std::vector<kivo::state::Override>{moduleKeysManagerProvider.overrideWithState(keysFor(backend, userId))});
    }
    template <class M>
    std::unique_ptr<M> model() {
        auto m = std::make_unique<M>();
        m->setContainer(container.get());
        return m;
    }
    kivo::state::AsyncValue<HealthScoreState> value() { return container->read(healthScoreControllerProvider); }
    bool hasData() {
        return waitUntil([this] { return value().status() == kivo::state::DisplayState::Data; });
    }
    QStringList labels(const HealthScoreView& view) {
        QStringList out;
        for (const auto& f : view.flags) out << f.label;
        return out;
    }

    HealthBackend backend;
    std::unique_ptr<kivo::state::Container> container;
};

}  // namespace

TEST_F(HealthScoreScreen, FiveFlagsListThreeUntilSetListShowsAll) {
    start();
    auto page = model<HealthScorePageModel>();
    EXPECT_EQ(page->display(), kivo::state::AsyncDisplay::Loading);
    ASSERT_TRUE(hasData());
    EXPECT_EQ(page->display(), kivo::state::AsyncDisplay::Data);
    // The score first, then the flags.
    EXPECT_EQ(backend.gets(), (std::vector<std::string>{"/api/v1/movement_health/score?user_id=user-1",
                                                        "/api/v1/body_segments/user_body_flags?user_id=user-1"}));
    const HealthScoreState collapsed = *value().dataOrNull();
    EXPECT_EQ(collapsed.score, 42);
    EXPECT_EQ(collapsed.totalBodyFlags, 5);
    ASSERT_EQ(collapsed.userBodyFlags.size(), 3u);
    EXPECT_EQ(collapsed.userBodyFlags[2].label, "Hips");

    auto& controller = container->read(healthScoreControllerProvider.notifier());
    controller.setList(true);
    EXPECT_EQ(value().dataOrNull()->userBodyFlags.size(), 5u);
    EXPECT_EQ(value().dataOrNull()->score, 42);
    EXPECT_EQ(value().dataOrNull()->totalBodyFlags, 5);
    controller.setList(false);
    EXPECT_EQ(*value().dataOrNull(), collapsed);
}

TEST_F(HealthScoreScreen, ToggleFlipsTheLayoutAndTheList) {
    start();
    auto page = model<HealthScorePageModel>();
    ASSERT_TRUE(hasData());
    auto content = model<HealthScoreContentModel>();
    HealthScoreView view = content->view();
    EXPECT_TRUE(view.showToggle);
    EXPECT_FALSE(view.seeAll);
    EXPECT_TRUE(view.showHeader());
    EXPECT_EQ(view.toggleText, "SEE ALL");
    EXPECT_EQ(view.toggleIcon, "assets/icon_arrow_down.svg");
    EXPECT_EQ(labels(view), (QStringList{"Neck", "Shoulders", "Hips"}));
    EXPECT_EQ(view.scoreText, "42");
    EXPECT_DOUBLE_EQ(view.progress, 0.42);

    content->toggleSeeAll();
    view = content->view();
    EXPECT_TRUE(view.seeAll);
    EXPECT_FALSE(view.showHeader());
    EXPECT_EQ(view.toggleText, "SEE LESS");
    EXPECT_EQ(view.toggleIcon, "assets/icon_arrow_up.svg");
    EXPECT_EQ(labels(view), (QStringList{"Neck", "Shoulders", "Hips", "Knees", "Ankles"}));

    content->toggleSeeAll();
    EXPECT_EQ(labels(content->view()), (QStringList{"Neck", "Shoulders", "Hips"}));
    EXPECT_TRUE(content->view().showHeader());

    // A new data view starts collapsed, whatever the one before showed.
    content->toggleSeeAll();
    content.reset();
    auto again = model<HealthScoreContentModel>();
    EXPECT_FALSE(again->view().seeAll);
}

TEST_F(HealthScoreScreen, FourFlagsAreAllListedWithoutAToggle) {
    backend.setFlags(successEnvelope(bodyFlags({{"Neck", "GREEN"}, {"Hips", "RED"}, {"Knees", "YELLOW"}, {"Ankles", "RED"}})));
    start();
    auto page = model<HealthScorePageModel>();
    ASSERT_TRUE(hasData());
    auto content = model<HealthScoreContentModel>();
    EXPECT_FALSE(content->view().showToggle);
    EXPECT_EQ(labels(content->view()).size(), 4);
    content->toggleSeeAll();  // not offered: nothing changes
    EXPECT_FALSE(content->view().seeAll);
    EXPECT_EQ(value().dataOrNull()->userBodyFlags.size(), 4u);
}

TEST_F(HealthScoreScreen, NoFlagsAndANullScore) {
    backend.setScore(R"({"success":true,"result":{"movement_health_score":null}})");
    backend.setFlags(successEnvelope(ordered_json::array()));
    start();
    auto page = model<HealthScorePageModel>();
    ASSERT_TRUE(hasData());
    auto content = model<HealthScoreContentModel>();
    EXPECT_EQ(content->view().scoreText, "0");
    EXPECT_TRUE(content->view().flags.isEmpty());
    EXPECT_FALSE(content->view().showToggle);
}

TEST(HealthScoreView, StatusColoursByExactMatchAndAlternatingRows) {
    HealthScoreState state;
    state.score = 130;
    for (const char* status : {"RED", "GREEN", "YELLOW", "red", "Green", ""})
        state.userBodyFlags.push_back({.bodySegmentId = 1, .status = status, .label = status});
    state.totalBodyFlags = 6;
    const HealthScoreView view = healthScoreView(state, false);
    const QColor expected[] = {QColor(0xF05449), QColor(0x38BFA7), QColor(0xF1E643),
                               QColor(Qt::black), QColor(Qt::black), QColor(Qt::black)};
    ASSERT_EQ(view.flags.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const auto row = view.flags[i];
        EXPECT_EQ(row.statusColor, expected[i]) << i;
        EXPECT_EQ(row.shaded, i % 2 == 0) << i;  // first, third, fifth: kivoBeige
    }
    // The number as received; the ring full.
    EXPECT_EQ(view.scoreText, "130");
    EXPECT_DOUBLE_EQ(view.progress, 1.0);
    state.score = -5;
    EXPECT_DOUBLE_EQ(healthScoreView(state, false).progress, 0.0);
    EXPECT_EQ(healthScoreView(state, false).scoreText, "-5");
}

TEST_F(HealthScoreScreen, EitherRequestFailingIsTheErrorView) {
    for (int failing = 0; failing < 2; ++failing) {
        backend.setScore(failing == 0 ? R"({"success":false})" : R"({"success":true,"result":{"movement_health_score":3}})");
        backend.setFlags(failing == 1 ? std::string("[]") : successEnvelope(ordered_json::array()));
        start();
        auto page = model<HealthScorePageModel>();
        ASSERT_TRUE(waitUntil([&] { return page->display() == kivo::state::AsyncDisplay::Error; })) << failing;
        page.reset();
    }
}

TEST_F(HealthScoreScreen, ANewUserIdFetchesAgainFromScratch) {
    start();
    auto page = model<HealthScorePageModel>();
    ASSERT_TRUE(hasData());
    backend.setFlags(successEnvelope(bodyFlags({{"Neck", "RED"}, {"Hips", "GREEN"}})));
    auto& keys = container->read(moduleKeysManagerProvider.notifier());
    ModuleKeysUpdate update;
    update.apiKey = "key";
    update.userId = "user-2";
    update.apiBaseUrl = backend.server.baseUrl();
    keys.updateModuleKeys(update);
    ASSERT_TRUE(waitUntil([&] { return backend.gets().size() == 4 && value().status() == kivo::state::DisplayState::Data; }));
    EXPECT_EQ(backend.gets()[2], "/api/v1/movement_health/score?user_id=user-2");
    EXPECT_EQ(backend.gets()[3], "/api/v1/body_segments/user_body_flags?user_id=user-2");
    EXPECT_EQ(value().dataOrNull()->totalBodyFlags, 2);
    EXPECT_EQ(value().dataOrNull()->userBodyFlags.size(), 2u);
    // A change of another key fetches nothing: a watched holder would be reloading at once.
    update.primaryColor = "#112233";
    keys.updateModuleKeys(update);
    EXPECT_EQ(container->read(moduleKeysManagerProvider).primaryColor, "#112233");
    EXPECT_EQ(value().status(), kivo::state::DisplayState::Data);
    EXPECT_FALSE(value().isReloading());
}

TEST_F(HealthScoreScreen, LeavingWhileARequestRunsDropsItsAnswerAndReturningFetchesAgain) {
    for (int held = 0; held < 2; ++held) {
        start();
        // Held at the score (first pass) or, with the score through, at the flags.
        backend.hold(held == 0 ? "/api/v1/movement_health/score" : "/api/v1/body_segments/user_body_flags");
        const int before = backend.arrived();
        auto page = model<HealthScorePageModel>();
        ASSERT_TRUE(waitUntil([&] { return backend.arrived() == before + 1 + held; }));
        page.reset();  // the screen goes while its request is out
        ASSERT_TRUE(waitUntil([&] { return !container->exists(healthScoreControllerProvider); }));
        backend.release();
        // The answer arrives for nobody; a new screen asks again.
        const std::size_t asked = backend.gets().size();
        auto back = model<HealthScorePageModel>();
        ASSERT_TRUE(hasData()) << held;
        EXPECT_EQ(backend.gets().size(), asked + 2);
        back.reset();
        container.reset();  // and the module goes too: nothing is left waiting
        kivo::test::spin(std::chrono::milliseconds(20));
    }
}

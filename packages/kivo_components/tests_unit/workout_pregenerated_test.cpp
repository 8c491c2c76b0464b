// The ready-made sessions without a window: the grouping by category (exact tags), which of
// the three displays shows, the two requests against a loopback backend, the tap that
// selects a session and opens its generation, and leaving the screen while it loads.

#include "workout_repository/workout_limits.h"
#include "kivo_components/features/workout/presentation/workout_pregenerated/workout_pregenerated_controller.h"
#include "kivo_components/features/workout/presentation/workout_pregenerated/workout_pregenerated_screens.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "kivo_api/json_read.h"
#include "platform/navigation/navigator.h"

#include "qt_test_helpers.h"
#include "test_server.h"
#include "wire_json.h"
#include "support/module_keys_fixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace kivo::components;
using namespace kivo::workout;
using kivo::test::waitUntil;
using kivo::test::wire::successEnvelope;

namespace {

WorkoutTemplate templateOf(std::int64_t id, const std::string& name, std::vector<std::string> tags) {
    WorkoutTemplate t;
    t.id = id;
    t.name = name;
    t.numExercises = 3;
    t.linkToImage = "http://127.0.0.1:1/" + name + ".jpg";
    t.modality = "Strength";
    t.duration = 20;
    t.tags = std::move(tags);
    t.description = name + " in twenty minutes";
    return t;
}

WorkoutCategory category(const std::string& name, std::vector<std::string> tags) {
    return WorkoutCategory{.name = name, .tags = std::move(tags), .workoutTemplates = {}};
}

std::vector<std::string> namesOf(const std::vector<WorkoutTemplate>& templates) {
    std::vector<std::string> out;
    for (const auto& t : templates) out.push_back(t.name);
    return out;
}

std::string templatesEnvelope(const std::vector<WorkoutTemplate>& templates) {
    ordered_json list = ordered_json::array();
    for (const auto& t : templates) list.push_back(t.toJson());
    return successEnvelope(list);
}

const WorkoutTemplate A = templateOf(1, "A", {"abs"});
const WorkoutTemplate B = templateOf(2, "B", {"legs", "core"});
const WorkoutTemplate C = templateOf(3, "C", {"arms"});

}  // namespace

TEST(PregeneratedGrouping, CategoriesCollectTheirTemplatesInTheOrderOfAll) {
    const auto state = groupPregeneratedWorkouts({category("Core", {"core", "abs"}), category("Legs", {"legs"})},
                                                 {C}, {A, B, C});
    ASSERT_EQ(state.categoriesWithWorkouts.size(), 2u);
    EXPECT_EQ(state.categoriesWithWorkouts[0].name, "Core");
    EXPECT_EQ(state.categoriesWithWorkouts[0].tags, (std::vector<std::string>{"core", "abs"}));
    EXPECT_EQ(namesOf(state.categoriesWithWorkouts[0].workoutTemplates), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(namesOf(state.categoriesWithWorkouts[1].workoutTemplates), (std::vector<std::string>{"B"}));
    // C belongs to no category; it shows only as a recommendation. The grid is not shown.
    EXPECT_EQ(namesOf(state.recommendedWorkouts), (std::vector<std::string>{"C"}));
    EXPECT_TRUE(state.workouts.empty());
    EXPECT_EQ(workoutPregeneratedView(state).content, PregeneratedContent::Sections);
}

TEST(PregeneratedGrouping, WhichDisplayShows) {
    const auto core = category("Core", {"core"});
    const struct {
        const char* what;
        std::vector<WorkoutCategory> categories;
        std::vector<WorkoutTemplate> recommended, all;
        PregeneratedContent::Value content;
        int recommendedRows, categories_, gridTiles;
    } cases[] = {
        {"no category: the grid of all, recommendations not shown", {}, {A, B}, {A, B, C, templateOf(4, "D", {}), templateOf(5, "E", {"x"})},
         PregeneratedContent::AllWorkouts, 0, 0, 5},
        {"categories without a match and nothing recommended", {core}, {}, {A, C}, PregeneratedContent::Empty, 0, 0, 0},
        {"categories without a match, but recommendations", {core}, {A, C}, {A, C}, PregeneratedContent::Sections, 2, 0, 0},
        {"a tag in another letter case is no match", {core}, {}, {templateOf(6, "F", {"Core"})},
         PregeneratedContent::Empty, 0, 0, 0},
        {"a tag that only contains the category's tag is no match", {core}, {},
         {templateOf(7, "G", {"hardcore"}), templateOf(8, "H", {"cor"})}, PregeneratedContent::Empty, 0, 0, 0},
        {"nothing offered at all", {}, {}, {}, PregeneratedContent::Empty, 0, 0, 0},
        {"categories with matches, nothing recommended", {core}, {}, {A, B}, PregeneratedContent::Sections, 0, 1, 0},
    };
    for (const auto& c : cases) {
        const auto view = workoutPregeneratedView(groupPregeneratedWorkouts(c.categories, c.recommended, c.all));
        EXPECT_EQ(view.content, c.content) << c.what;
        EXPECT_EQ(view.recommended.size(), c.recommendedRows) << c.what;
        EXPECT_EQ(view.categories.size(), c.categories_) << c.what;
        EXPECT_EQ(view.workouts.size(), c.gridTiles) << c.what;
    }
}

TEST(PregeneratedGrouping, TemplatesTheHostGaveACategoryAreReplaced) {
    auto configured = category("Legs", {"legs"});
    configured.workoutTemplates = {C};
    const auto state = groupPregeneratedWorkouts({configured}, {}, {A, B});
    ASSERT_EQ(state.categoriesWithWorkouts.size(), 1u);
    EXPECT_EQ(namesOf(state.categoriesWithWorkouts[0].workoutTemplates), (std::vector<std::string>{"B"}));
}

TEST(PregeneratedGrouping, TileTexts) {
    auto t = templateOf(9007199254740993LL, "Leg Day", {});
    t.linkToImage = "";
    const auto tile = workoutTileView(t);
    EXPECT_EQ(tile.templateId, "9007199254740993");  // beyond a double's integers
    EXPECT_EQ(tile.durationText, "20 min");
    EXPECT_FALSE(tile.hasImage());
    EXPECT_EQ(tile.description, "Leg Day in twenty minutes");
}

TEST(PregeneratedGrouping, HostCategoriesAreReadStrictly) {
    EXPECT_TRUE(readWorkoutCategories(std::nullopt).empty());
    EXPECT_TRUE(readWorkoutCategories(ordered_json(nullptr)).empty());
    const auto read = readWorkoutCategories(ordered_json::parse(R"([{"name":"Core","tags":["core","abs"]},{"name":"Any"}])"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].tags, (std::vector<std::string>{"core", "abs"}));
    EXPECT_TRUE(read[1].tags.empty());
    for (const char* bad : {R"(["Core"])", R"([{"tags":["core"]}])", R"([{"name":7}])", R"({"name":"Core"})",
                            R"([{"name":"Core","tags":"core"}])"})
        EXPECT_THROW(readWorkoutCategories(ordered_json::parse(bad)), kivo::api::JsonReadError) << bad;
}

namespace {

// The templates list on 127.0.0.1: "recommended" and the whole list, answers held on demand.
class TemplatesBackend {
public:
    TemplatesBackend() {
        server.raw().set_keep_alive_max_count(1);
        server.get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++arrived_;
            const bool tagged = req.has_param("tags");
            released_.wait(lock, [&] { return !(tagged ? holdTagged_ : holdAll_); });
            res.status = tagged ? recommendedStatus : allStatus;
            // Sent as it is: the server would compress a large catalogue for seconds.
            auto body = std::make_shared<std::string>(tagged ? recommended : all);
            res.set_content_provider(body->size(), "application/json",
                                     [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         return sink.write(body->data() + offset, std::min(length, body->size() - offset));
                                     });
        });
    }
    ~TemplatesBackend() { release(); }
    // The "recommended" request (first) or the whole list (second) waits until released.
    void hold(bool tagged) {
        std::lock_guard lock(mutex_);
        (tagged ? holdTagged_ : holdAll_) = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            holdTagged_ = holdAll_ = false;
        }
        released_.notify_all();
    }
    int arrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    std::vector<std::string> gets() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) out.push_back(r.path + "?" + r.rawQuery);
        return out;
    }

    std::string recommended = templatesEnvelope({C});
    std::string all = templatesEnvelope({A, B, C});
    int recommendedStatus = 200, allStatus = 200;

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool holdTagged_ = false, holdAll_ = false;
    int arrived_ = 0;

public:
    kivo::test::TestServer server;  // last: stops before the members above go
};

class SessionsScreen : public ::testing::Test {
protected:
    void start(std::optional<ordered_json> categories) {
        ModuleKeys keys = kivo::test::moduleKeys(backend.server.baseUrl(), "minis");
        keys.workoutCategories = std::move(categories);
        container = std::make_unique<kivo::state::Container>(std::vector<kivo::state::Override>{
            moduleKeysManagerProvider.overrideWithState(keys), navigatorProvider.overrideWithValue(&nav)});
        if (nav.routeNames().isEmpty()) nav.push(sessionsRoute());
        nav.entranceFinished(nav.topRouteId());
        model = std::make_unique<SessionsPageModel>();
        // The page's route, as the navigator's view gives it.
        model->setProperty("kivoRouteId", QVariant::fromValue(nav.topRouteId()));
        model->setContainer(container.get());
    }
    bool settles(kivo::state::AsyncDisplay::Value display) {
        return waitUntil([&] { return model->display() == display; });
    }
    QString firstTileId() {
        const auto& v = model->view();
        const auto& list = !v.workouts.isEmpty() ? v.workouts : v.recommended;
        return list.isEmpty() ? QString() : list.front().templateId;
    }

    TemplatesBackend backend;
    kivo::platform::Navigator nav;
    std::unique_ptr<kivo::state::Container> container;
    std::unique_ptr<SessionsPageModel> model;
};

const ordered_json kCoreAndLegs =
    ordered_json::parse(R"([{"name":"Core","tags":["core","abs"]},{"name":"Legs","tags":["legs"]}])");

}  // namespace

TEST_F(SessionsScreen, RecommendedFirstThenAllAndTheSections) {
    start(kCoreAndLegs);
    ASSERT_TRUE(settles(kivo::state::AsyncDisplay::Data));
    EXPECT_EQ(backend.gets(), (std::vector<std::string>{"/api/v1/workout_templates/list?user_id=user-1&tags=recommended",
                                                        "/api/v1/workout_templates/list?user_id=user-1"}));
    const auto& view = model->view();
    EXPECT_EQ(view.content, PregeneratedContent::Sections);
    ASSERT_EQ(view.categories.size(), 2);
    const auto core = view.categories[0];
    EXPECT_EQ(core.name, "Core");
    ASSERT_EQ(core.workouts.size(), 2);
    EXPECT_EQ(core.workouts[1].name, "B");
    EXPECT_EQ(view.recommended.size(), 1);
}

TEST_F(SessionsScreen, ATapSelectsTheSessionAndOpensItsGenerationOnce) {
    start(std::nullopt);
    ASSERT_TRUE(settles(kivo::state::AsyncDisplay::Data));
    EXPECT_EQ(model->view().content, PregeneratedContent::AllWorkouts);
    model->open(QStringLiteral("999"));  // not listed
    EXPECT_EQ(nav.routeNames(), QStringList{"minis"});
    EXPECT_FALSE(container->read(selectedWorkoutIdProvider).has_value());

    model->open(firstTileId());
    EXPECT_EQ(container->read(selectedWorkoutIdProvider), std::optional<std::int64_t>(1));
    EXPECT_EQ(nav.routeNames(), (QStringList{"minis", "buildr-session-loading"}));
    model->open(QStringLiteral("2"));  // a second tap while the generation is on top
    EXPECT_EQ(nav.routeNames(), (QStringList{"minis", "buildr-session-loading"}));
    EXPECT_EQ(container->read(selectedWorkoutIdProvider), std::optional<std::int64_t>(1));
}

TEST_F(SessionsScreen, EitherRequestFailingOrABadCategoryIsTheErrorView) {
    for (int failing = 0; failing < 3; ++failing) {
        backend.recommendedStatus = failing == 0 ? 500 : 200;
        backend.all = failing == 1 ? R"({"success":false})" : templatesEnvelope({A});
        start(failing == 2 ? ordered_json::parse(R"([{"tags":["core"]}])") : kCoreAndLegs);
        EXPECT_TRUE(settles(kivo::state::AsyncDisplay::Error)) << failing;
        model->open(QStringLiteral("1"));
        EXPECT_EQ(nav.routeNames(), QStringList{"minis"}) << failing;
        model.reset();
    }
    // A bad category fails before anything is asked.
    EXPECT_EQ(backend.gets().size(), 3u);
}

TEST_F(SessionsScreen, CategoriesAndTheUserRecomputeOtherKeysDoNot) {
    start(ordered_json::array());
    ASSERT_TRUE(settles(kivo::state::AsyncDisplay::Data));
    auto& keys = container->read(moduleKeysManagerProvider.notifier());
    ModuleKeysUpdate update;
    update.apiKey = "key";
    update.userId = "user-1";
    update.apiBaseUrl = backend.server.baseUrl();
    update.workoutCategories = ordered_json::array();
    update.primaryColor = "#102030";
    keys.updateModuleKeys(update);  // no category before, none now; another key changed
    EXPECT_EQ(container->read(moduleKeysManagerProvider).primaryColor, "#102030");
    EXPECT_NE(model->display(), kivo::state::AsyncDisplay::Loading);
    EXPECT_EQ(model->view().content, PregeneratedContent::AllWorkouts);

    update.workoutCategories = kCoreAndLegs;
    keys.updateModuleKeys(update);
    ASSERT_TRUE(waitUntil([&] { return model->view().content == PregeneratedContent::Sections; }));
    update.userId = "user-2";
    keys.updateModuleKeys(update);
    ASSERT_TRUE(waitUntil([&] { return backend.gets().size() == 6; }));
    EXPECT_EQ(backend.gets()[5], "/api/v1/workout_templates/list?user_id=user-2");
}

TEST_F(SessionsScreen, LeavingWhileARequestRunsDropsItsAnswer) {
    for (int heldAt = 1; heldAt <= 2; ++heldAt) {
        backend.hold(heldAt == 1);
        const int before = backend.arrived();
        start(kCoreAndLegs);
        ASSERT_TRUE(waitUntil([&] { return backend.arrived() == before + heldAt; }));
        model.reset();  // the screen goes while a request is out
        ASSERT_TRUE(waitUntil([&] { return !container->exists(workoutPregeneratedControllerProvider); }));
        backend.release();
        const std::size_t asked = backend.gets().size();
        model = std::make_unique<SessionsPageModel>();
        model->setContainer(container.get());
        ASSERT_TRUE(settles(kivo::state::AsyncDisplay::Data)) << heldAt;
        EXPECT_EQ(backend.gets().size(), asked + 2);
        model.reset();
        container.reset();
        kivo::test::spin(std::chrono::milliseconds(20));
    }
}

// A catalogue, a category list or the tiles of the sections past their limits: the screen's
// ordinary error view, never a partial list.
TEST_F(SessionsScreen, CountsBeyondTheLimitsAreTheErrorView) {
    const auto many = [](std::size_t n, std::vector<std::string> tags) {
        std::vector<WorkoutTemplate> out;
        for (std::size_t i = 0; i < n; ++i) out.push_back(templateOf(static_cast<std::int64_t>(i) + 1, "T", tags));
        return out;
    };
    ordered_json tooManyCategories = ordered_json::array();
    for (int i = 0; i <= kMaxWorkoutCategories; ++i)
        tooManyCategories.push_back({{"name", "C" + std::to_string(i)}, {"tags", {"abs"}}});
    // 3 categories of one tag each × 7 000 templates carrying it: 21 000 tiles.
    const ordered_json threeAlike =
        ordered_json::parse(R"([{"name":"X","tags":["abs"]},{"name":"Y","tags":["abs"]},{"name":"Z","tags":["abs"]}])");
    struct Case {
        const char* name;
        std::vector<WorkoutTemplate> all;
        std::optional<ordered_json> categories;
        kivo::state::AsyncDisplay::Value display;
    } cases[] = {
        {"templates_at_the_limit", many(kivo::api::json::kMaxListRows, {"abs"}), std::nullopt,
         kivo::state::AsyncDisplay::Data},
        {"templates_past_the_limit", many(kivo::api::json::kMaxListRows + 1, {"abs"}), std::nullopt,
         kivo::state::AsyncDisplay::Error},
        {"too_many_categories", {A}, tooManyCategories, kivo::state::AsyncDisplay::Error},
        {"tiles_of_the_sections_past_the_limit", many(7000, {"abs"}), threeAlike,
         kivo::state::AsyncDisplay::Error},
    };
    for (const auto& c : cases) {
        backend.all = templatesEnvelope(c.all);
        start(c.categories);
        EXPECT_TRUE(settles(c.display)) << c.name;
        model.reset();
    }
}

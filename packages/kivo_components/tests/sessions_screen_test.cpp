// The ready-made sessions in a real window (run under xvfb-run -a) against a loopback
// backend: the grid, the recommended list with the categories, the empty state, the
// placeholder of a session without a picture, recommendations only, the loading view, the
// error page, and a tap that opens the generation.
// Screenshots: <build>/screenshots/sessions-*.png.

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "platform/navigation/navigator.h"
#include "state/qml_bridge.h"

#include "request_gate.h"
#include "support/quick_fixture.h"
#include "test_server.h"
#include "test_files.h"
#include "support/module_keys_fixture.h"

#include <QFile>
#include <QQmlContext>
#include <QQuickItem>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>

using namespace kivo::components;
using kivo::platform::ordered_json;
using kivo::test::waitUntil;
using kivo::test::readFile;

namespace {

class SessionsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        server.raw().set_keep_alive_max_count(1);
        const std::string base = server.baseUrl();
        for (const char* slug : {"morning-mobility", "core-crusher", "leg-day", "upper-body-sculpt", "hip-opener"}) {
            const std::string picture =
                readFile(QStringLiteral(KIVO_BUILD_DIR "/demo_media/image/template-%1.jpg").arg(QLatin1String(slug)))
                    .toStdString();
            server.getFixed(std::string("/media/") + slug + ".jpg", picture.empty() ? 404 : 200, picture, "image/jpeg");
        }
        auto t = [&](int id, const char* name, const char* slug, std::vector<std::string> tags, int minutes) {
            return ordered_json{{"id", id}, {"name", name}, {"num_exercises", 6},
                                {"link_to_image", *slug ? base + "/media/" + slug + ".jpg" : ""},
                                {"modality", "Strength"}, {"duration", minutes}, {"tags", tags},
                                {"description", std::string(name) + ": a short session to move better, feel better and "
                                                "get on with your day without any equipment at all."}};
        };
        all = ordered_json::array({t(301, "Morning Mobility Flow", "morning-mobility", {"recommended", "mobility"}, 10),
                                   t(302, "Core Crusher", "core-crusher", {"core", "abs"}, 20),
                                   t(303, "Leg Day Express", "leg-day", {"recommended", "legs", "core"}, 20),
                                   t(304, "Upper Body Sculpt", "upper-body-sculpt", {"arms"}, 30),
                                   t(308, "Hip Opener", "hip-opener", {"mobility", "legs"}, 20),
                                   t(310, "Breathing Reset", "", {"recommended"}, 10)});
        recommended = ordered_json::array({all[0], all[2], all[5]});
        server.get("/api/v1/workout_templates/list", [this](const httplib::Request& req, httplib::Response& res) {
            gate.pass();
            if (failing) {
                res.status = 500;
                res.set_content(R"({"error":"down"})", "application/json");
                return;
            }
            res.set_content(ordered_json{{"success", true},
                                         {"result", req.has_param("tags") ? recommended : all}}.dump(),
                            "application/json");
        });
    }

    void start(std::optional<ordered_json> categories) {
        ModuleKeys keys = kivo::test::moduleKeys(server.baseUrl(), "minis");
        keys.workoutCategories = std::move(categories);
        container = std::make_unique<kivo::state::Container>(std::vector<kivo::state::Override>{
            moduleKeysManagerProvider.overrideWithState(keys),
            mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path()),
            navigatorProvider.overrideWithValue(&nav)});
        kivo::state::setContextContainer(f.engine().rootContext(), container.get());
        ASSERT_TRUE(f.loadQml(QStringLiteral("import Kivo\nNavigatorView { navigator: KivoShell.navigator }")))
            << f.errors().toStdString();
        nav.push(dashboardRoute());
        nav.push(sessionsRoute());
    }

    QQuickItem* visibleItem(const QString& name) {
        QQuickItem* item = nullptr;
        waitUntil([&] {
            item = f.find(name);
            return item && item->isVisible();
        });
        return item;
    }
    // Until the sessions page has finished sliding in.
    void slidIn() {
        ASSERT_TRUE(waitUntil([&] {
            auto* route = f.find(QStringLiteral("route-minis"));
            return route && route->mapToScene(QPointF(0, 0)).x() == 0;
        }));
        f.settle(std::chrono::milliseconds(100));
    }
    QList<QQuickItem*> visibleNamed(const QString& name) {
        QList<QQuickItem*> out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == name && item->isVisible()) out << item;
            for (auto* child : item->childItems()) walk(child);
        };
        walk(f.view().contentItem());
        return out;
    }
    // Until every picture on screen has loaded (or given up).
    void picturesSettle() {
        waitUntil([&] {
            for (auto* p : visibleNamed(QStringLiteral("workoutItemImage")) +
                               visibleNamed(QStringLiteral("workoutRecommendedImage"))) {
                const QString view = kivo::test::mediaViewOf(p);
                if (view == "loading") return false;
                if (view == "image") {
                    auto* picture = p->findChild<QQuickItem*>(QStringLiteral("cachedImagePicture"));
                    if (!picture || picture->property("status").toInt() != 1) return false;  // Image.Ready
                }
            }
            return true;
        });
        f.settle(std::chrono::milliseconds(400));
    }
    QStringList texts(const QString& name) {
        QStringList out;
        for (auto* i : visibleNamed(name)) out << i->property("text").toString();
        return out;
    }

    kivo::test::RequestGate gate{true};
    std::atomic<bool> failing{false};
    kivo::test::TestServer server;  // after what its handler uses, so it stops first
    ordered_json all, recommended;
    QTemporaryDir cacheDir;
    kivo::platform::Navigator nav;
    std::unique_ptr<kivo::state::Container> container;
    kivo::test::QuickFixture f;
};

}  // namespace

TEST_F(SessionsWindow, WithoutCategoriesTheGridOfAllAndATapOpensTheGeneration) {
    start(std::nullopt);
    ASSERT_NE(visibleItem(QStringLiteral("sliverWorkouts")), nullptr);
    EXPECT_EQ(visibleNamed(QStringLiteral("workoutItem")).size(), 6);
    EXPECT_TRUE(visibleNamed(QStringLiteral("recommendedHeader")).isEmpty());
    picturesSettle();
    f.grab(QStringLiteral("sessions-grid"));

    f.tap(visibleNamed(QStringLiteral("workoutItem")).value(2));
    ASSERT_TRUE(waitUntil([&] { return nav.routeNames().size() == 3; }));
    EXPECT_EQ(nav.routeNames().back(), "buildr-session-loading");
    EXPECT_EQ(container->read(selectedWorkoutIdProvider), std::optional<std::int64_t>(303));
}

TEST_F(SessionsWindow, RecommendedThenCategoriesWithThePlaceholder) {
    start(ordered_json::parse(R"([{"name":"Core","tags":["core","abs"]},{"name":"Legs","tags":["legs"]},
                                  {"name":"Yoga","tags":["yoga"]}])"));
    ASSERT_NE(visibleItem(QStringLiteral("sliverRecommendedWorkouts")), nullptr);
    EXPECT_EQ(texts(QStringLiteral("workoutRecommendedName")),
              (QStringList{"Morning Mobility Flow", "Leg Day Express", "Breathing Reset"}));
    EXPECT_EQ(texts(QStringLiteral("workoutRecommendedDuration")), (QStringList{"10 min", "20 min", "10 min"}));
    // Yoga matches nothing and is left out.
    EXPECT_EQ(texts(QStringLiteral("workoutCategoryName")), (QStringList{"Core", "Legs"}));
    // The session without a picture shows the placeholder in its row.
    const auto rows = visibleNamed(QStringLiteral("workoutRecommendedItem"));
    ASSERT_EQ(rows.size(), 3);
    auto* empty = rows[2]->findChild<QQuickItem*>(QStringLiteral("emptyImage"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    picturesSettle();
    f.grab(QStringLiteral("sessions-recommended-and-categories"));

    f.tap(rows[1]);
    ASSERT_TRUE(waitUntil([&] { return nav.routeNames().size() == 3; }));
    EXPECT_EQ(container->read(selectedWorkoutIdProvider), std::optional<std::int64_t>(303));
}

TEST_F(SessionsWindow, NothingToShowIsTheEmptyState) {
    recommended = ordered_json::array();
    start(ordered_json::parse(R"([{"name":"Yoga","tags":["yoga"]}])"));
    auto* text = visibleItem(QStringLiteral("emptyWorkoutsText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("You don\u2019t have any sessions yet!"));
    slidIn();
    f.grab(QStringLiteral("sessions-empty"));
}

TEST_F(SessionsWindow, CategoriesWithoutAMatchShowOnlyTheRecommendations) {
    start(ordered_json::parse(R"([{"name":"Yoga","tags":["yoga"]}])"));
    ASSERT_NE(visibleItem(QStringLiteral("sliverRecommendedWorkouts")), nullptr);
    EXPECT_EQ(visibleNamed(QStringLiteral("workoutRecommendedItem")).size(), 3);
    EXPECT_TRUE(visibleNamed(QStringLiteral("workoutCategoryName")).isEmpty());
    EXPECT_TRUE(visibleNamed(QStringLiteral("sliverWorkouts")).isEmpty());
    picturesSettle();
    f.grab(QStringLiteral("sessions-recommended-only"));
}

TEST_F(SessionsWindow, TheLoadingViewThenTheData) {
    gate.close();
    start(std::nullopt);
    ASSERT_NE(visibleItem(QStringLiteral("workoutPregeneratedLoading")), nullptr);
    EXPECT_EQ(visibleNamed(QStringLiteral("sessionsTilePlaceholder")).size(), 6);
    ASSERT_TRUE(waitUntil([&] { return gate.waiting() == 1; }));
    slidIn();
    f.grab(QStringLiteral("sessions-loading"));
    gate.open();
    ASSERT_NE(visibleItem(QStringLiteral("sliverWorkouts")), nullptr);
    EXPECT_TRUE(visibleNamed(QStringLiteral("workoutPregeneratedLoading")).isEmpty());
}

TEST_F(SessionsWindow, AFailedRequestIsTheErrorPageAndGoBackReturns) {
    failing = true;
    start(std::nullopt);
    ASSERT_NE(visibleItem(QStringLiteral("errorScreen")), nullptr);
    EXPECT_TRUE(visibleNamed(QStringLiteral("workoutPregeneratedContent")).isEmpty());
    slidIn();
    f.grab(QStringLiteral("sessions-error"));
    // Only the recommended request was made: the whole list is not asked after a failure.
    EXPECT_EQ(server.requests().size(), 1u);

    f.tap(visibleItem(QStringLiteral("errorScreenGoBack")));
    ASSERT_TRUE(waitUntil([&] { return nav.routeNames().size() == 1; }));
    EXPECT_EQ(nav.routeNames().back(), dashboardRoute().name);
}

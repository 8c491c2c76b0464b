// The health score, the dashboard and the directory in a real window (run under xvfb-run
// -a), with the real navigator and holders against a loopback backend: what each screen
// draws in each state, its taps and back buttons. Screenshots:
// <build>/screenshots/{health-score,dashboard,directory}-*.png.

#include "kivo_components/features/assessments/assessments_providers.h"
#include "kivo_components/features/health_score/health_score_controller.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/theme/kivo_theme.h"
#include "kivo_components/theme/theme_providers.h"

#include "platform/navigation/navigator.h"
#include "state/qml_bridge.h"

#include "support/quick_fixture.h"
#include "test_server.h"
#include "support/module_keys_fixture.h"

#include <QQmlContext>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>

using namespace kivo::components;
using kivo::platform::ordered_json;
using kivo::test::waitUntil;

namespace {

std::string flagsEnvelope(const std::vector<std::pair<std::string, std::string>>& flags) {
    ordered_json list = ordered_json::array();
    std::int64_t id = 1;
    for (const auto& [label, status] : flags) list.push_back({{"body_segment_id", id++}, {"status", status}, {"label", label}});
    return ordered_json{{"success", true}, {"result", list}}.dump();
}

class HubScreens : public ::testing::Test {
protected:
    void SetUp() override {
        server.raw().set_keep_alive_max_count(1);
        scoreBody = R"({"success":true,"result":{"movement_health_score":42}})";
        flagsBody = flagsEnvelope({{"Neck", "GREEN"}, {"Shoulders", "RED"}, {"Hips", "red"}, {"Knees", "YELLOW"}, {"Ankles", "YELLOW"}});
        server.get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return !holding; });
            if (req.path == "/api/v1/movement_health/score") res.set_content(scoreBody, "application/json");
            else if (req.path == "/api/v1/body_segments/user_body_flags") res.set_content(flagsBody, "application/json");
            else res.status = 404;
        });
    }
    void TearDown() override { release(); }

    void start(std::vector<std::string> dashboardItems = defaultDashboardItems(), ColorTheme colors = {}) {
        ModuleKeys keys = kivo::test::moduleKeys(server.baseUrl(), "movement-health-dashboard");
        keys.dashboardItems = std::move(dashboardItems);
        container = std::make_unique<kivo::state::Container>(std::vector<kivo::state::Override>{
            moduleKeysManagerProvider.overrideWithState(keys),
            colorThemeNotifierProvider.overrideWithState(colors),
            navigatorProvider.overrideWithValue(&nav),
            closeModuleProvider.overrideWithValue(CloseModule{[this] { ++closes; }})});
        kivo::state::setContextContainer(f.engine().rootContext(), container.get());
        f.theme().apply(colors, TextTheme{}, "#3E66B9", false, "Montserrat");
        ASSERT_TRUE(f.loadQml(QStringLiteral("import Kivo\nNavigatorView { navigator: KivoShell.navigator }")))
            << f.errors().toStdString();
    }

    void hold() {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        released.notify_all();
    }

    QQuickItem* visibleItem(const QString& name) {
        QQuickItem* item = nullptr;
        waitUntil([&] {
            item = f.find(name);
            return item && item->isVisible();
        });
        return item;
    }
    QString textOf(const QString& name) {
        auto* item = f.find(name);
        return item ? item->property("text").toString() : QString();
    }
    // The items whose objectName starts with prefix, top to bottom.
    QList<QQuickItem*> itemsStartingWith(const QString& prefix) {
        QList<QQuickItem*> out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName().startsWith(prefix) && item->isVisible()) out << item;
            for (auto* child : item->childItems()) walk(child);
        };
        walk(f.view().contentItem());
        std::sort(out.begin(), out.end(), [&](QQuickItem* a, QQuickItem* b) {
            return f.sceneRect(a).top() < f.sceneRect(b).top();
        });
        return out;
    }
    bool routesBecome(const QStringList& expected) {
        const bool ok = waitUntil([&] { return nav.routeNames() == expected; });
        if (!ok) ADD_FAILURE() << nav.routeNames().join(',').toStdString();
        f.settle(std::chrono::milliseconds(400));  // the page transition
        return ok;
    }

    std::mutex mutex;
    std::condition_variable released;
    bool holding = false;
    std::string scoreBody, flagsBody;
    kivo::platform::Navigator nav;
    std::unique_ptr<kivo::state::Container> container;
    kivo::test::QuickFixture f;
    int closes = 0;
    kivo::test::TestServer server;  // last: stops before the answers above go
};

QColor colorOf(QQuickItem* item) { return item ? item->property("color").value<QColor>() : QColor(); }

// The pixel of the frame on the middle of the ring's stroke, `degrees` clockwise from the top.
QPoint arcPoint(kivo::test::QuickFixture& f, QQuickItem* ring, double degrees, const QImage& frame) {
    const double lineWidth = ring->property("lineWidth").toDouble();
    const double radius = (std::min(ring->width(), ring->height()) - lineWidth) / 2;
    const double a = degrees * M_PI / 180;
    const QPointF local(ring->width() / 2 + radius * std::sin(a), ring->height() / 2 - radius * std::cos(a));
    const QPointF scene = ring->mapToScene(local);
    const double scale = frame.width() / f.view().width();
    return (scene * scale).toPoint();
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

}  // namespace

TEST_F(HubScreens, HealthScoreLoadsThenListsThreeAndSeeAllListsFive) {
    start();
    hold();
    nav.push(dashboardRoute());
    nav.push(healthScoreRoute());
    ASSERT_NE(visibleItem(QStringLiteral("healthScoreScreenLoading")), nullptr);
    f.settle(std::chrono::milliseconds(400));  // the page transition
    f.grab(QStringLiteral("health-score-loading"));
    release();

    ASSERT_NE(visibleItem(QStringLiteral("healthScoreScreenContent")), nullptr);
    EXPECT_EQ(f.find(QStringLiteral("healthScoreValue"))->property("text").toString(), "42");
    // The drawn arc: 42 % of a turn clockwise from the top (151 degrees) in kivoNavy, the rest
    // of the ring only the faint track.
    QQuickItem* ring = f.find(QStringLiteral("healthScoreRing"));
    ASSERT_NE(ring, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ring->property("shownProgress") == ring->property("progress"); }))
        << ring->property("shownProgress").toDouble();
    ASSERT_TRUE(f.waitSteady(ring));
    const QColor navy = f.theme().colors().value("kivoNavy").value<QColor>();
    const QImage frame = f.frame();
    for (const auto& [degrees, filled] : std::vector<std::pair<double, bool>>{
             {8, true}, {90, true}, {140, true}, {165, false}, {270, false}, {350, false}}) {
        const QColor seen = frame.pixelColor(arcPoint(f, ring, degrees, frame));
        EXPECT_EQ(near(seen, navy), filled) << degrees << " degrees: " << seen.name().toStdString();
    }
    auto rows = itemsStartingWith(QStringLiteral("healthScoreFlag-"));
    ASSERT_EQ(rows.size(), 3);
    // Alternating cards: kivoBeige, white, kivoBeige.
    const QColor beige = f.theme().colors().value("kivoBeige").value<QColor>();
    EXPECT_EQ(colorOf(rows[0]), beige);
    EXPECT_EQ(colorOf(rows[1]), QColor(Qt::white));
    EXPECT_EQ(colorOf(rows[2]), beige);
    // "red" in lower case is no known status: black.
    EXPECT_EQ(colorOf(rows[1]->findChild<QQuickItem*>(QStringLiteral("healthScoreFlagStatus"))), QColor(0xF05449));
    EXPECT_EQ(colorOf(rows[2]->findChild<QQuickItem*>(QStringLiteral("healthScoreFlagStatus"))), QColor(Qt::black));
    auto* toggle = visibleItem(QStringLiteral("healthScoreToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(textOf(QStringLiteral("healthScoreToggleText")), "SEE ALL");
    EXPECT_TRUE(f.find(QStringLiteral("healthScoreTitle"))->isVisible());
    f.grab(QStringLiteral("health-score"));

    f.tap(toggle);
    ASSERT_TRUE(waitUntil([&] { return itemsStartingWith(QStringLiteral("healthScoreFlag-")).size() == 5; }));
    EXPECT_EQ(textOf(QStringLiteral("healthScoreToggleText")), "SEE LESS");
    ASSERT_TRUE(waitUntil([&] { return !f.find(QStringLiteral("healthScoreHeader"))->isVisible(); }));
    f.settle(std::chrono::milliseconds(600));
    f.grab(QStringLiteral("health-score-see-all"));

    f.tap(toggle);
    ASSERT_TRUE(waitUntil([&] { return itemsStartingWith(QStringLiteral("healthScoreFlag-")).size() == 3; }));
    EXPECT_EQ(textOf(QStringLiteral("healthScoreToggleText")), "SEE ALL");
    ASSERT_TRUE(waitUntil([&] { return f.find(QStringLiteral("healthScoreHeader"))->isVisible(); }));

    // Back to the dashboard.
    f.tap(visibleItem(QStringLiteral("customBackButton")));
    EXPECT_TRUE(routesBecome({"movement-health-dashboard"}));
}

TEST_F(HubScreens, HealthScoreWithFourFlagsHasNoToggleAndAFailureShowsTheErrorScreen) {
    flagsBody = flagsEnvelope({{"Neck", "GREEN"}, {"Hips", "RED"}, {"Knees", "YELLOW"}, {"Ankles", "RED"}});
    start();
    nav.push(dashboardRoute());
    nav.push(healthScoreRoute());
    ASSERT_NE(visibleItem(QStringLiteral("healthScoreScreenContent")), nullptr);
    EXPECT_EQ(itemsStartingWith(QStringLiteral("healthScoreFlag-")).size(), 4);
    EXPECT_FALSE(f.find(QStringLiteral("healthScoreToggle"))->isVisible());
    f.settle(std::chrono::milliseconds(700));
    f.grab(QStringLiteral("health-score-four-flags"));

    // Leaving drops the data; returning fetches again, and this time it fails.
    nav.pop();
    ASSERT_TRUE(waitUntil([&] { return !container->exists(healthScoreControllerProvider); }));
    scoreBody = R"({"success":false})";
    nav.push(healthScoreRoute());
    ASSERT_NE(visibleItem(QStringLiteral("healthScorePageError")), nullptr);
    ASSERT_NE(visibleItem(QStringLiteral("errorScreen")), nullptr);
    f.grab(QStringLiteral("health-score-error"));
}

TEST_F(HubScreens, DashboardShowsTheEnabledCardsInOrderAndEachOpensItsPage) {
    start();
    nav.push(dashboardRoute());
    ASSERT_NE(visibleItem(QStringLiteral("healthDashboardPage")), nullptr);
    auto cards = itemsStartingWith(QStringLiteral("dashboardItem-"));
    QStringList names;
    for (auto* c : cards) names << c->objectName();
    EXPECT_EQ(names, (QStringList{"dashboardItem-assessments", "dashboardItem-prescriptions",
                                  "dashboardItem-session-builder", "dashboardItem-minis",
                                  "dashboardItem-health-score"}));
    f.settle();
    f.grab(QStringLiteral("dashboard"));

    f.tap(visibleItem(QStringLiteral("dashboardItem-health-score")));
    ASSERT_TRUE(routesBecome({"movement-health-dashboard", "health-score"}));
    ASSERT_NE(visibleItem(QStringLiteral("healthScoreScreenContent")), nullptr);
    f.tap(visibleItem(QStringLiteral("customBackButton")));
    ASSERT_TRUE(routesBecome({"movement-health-dashboard"}));

    f.tap(visibleItem(QStringLiteral("healthDashboardCloseButton")));
    EXPECT_EQ(closes, 1);
}

TEST_F(HubScreens, DashboardWithTwoItemsAndPaintedIcons) {
    ColorTheme colors;
    colors.dashboardIconsColor = Color{0xFFF05449};
    start({"health-score", "assessments"}, colors);
    nav.push(dashboardRoute());
    ASSERT_NE(visibleItem(QStringLiteral("healthDashboardPage")), nullptr);
    auto cards = itemsStartingWith(QStringLiteral("dashboardItem-"));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->objectName(), "dashboardItem-assessments");
    EXPECT_EQ(cards[1]->objectName(), "dashboardItem-health-score");
    auto* icon = cards[0]->findChild<QQuickItem*>(QStringLiteral("dashboardItemIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("source").toUrl().toString(),
              "image://kivoicon/assets/icon_assessments.svg?color=FFF05449");
    f.settle();
    f.grab(QStringLiteral("dashboard-two-items-painted"));
}

TEST_F(HubScreens, DashboardWithoutItemsShowsOnlyItsTitleRow) {
    start({});
    nav.push(dashboardRoute());
    ASSERT_NE(visibleItem(QStringLiteral("healthDashboardTitle")), nullptr);
    EXPECT_TRUE(itemsStartingWith(QStringLiteral("dashboardItem-")).isEmpty());
    EXPECT_NE(visibleItem(QStringLiteral("healthDashboardCloseButton")), nullptr);
    f.grab(QStringLiteral("dashboard-empty"));
}

TEST_F(HubScreens, DirectoryCardsOpenTheirListsAndTheCloseButtonCloses) {
    start();
    nav.push(directoryRoute());
    ASSERT_NE(visibleItem(QStringLiteral("directoryPage")), nullptr);
    f.settle();
    f.grab(QStringLiteral("directory"));
    f.tap(visibleItem(QStringLiteral("directoryPrescriptionsCard")));
    ASSERT_TRUE(routesBecome({"directory", "prescriptions"}));
    nav.pop();
    ASSERT_TRUE(routesBecome({"directory"}));
    f.tap(visibleItem(QStringLiteral("directoryAssessmentsCard")));
    ASSERT_TRUE(routesBecome({"directory", "assessments"}));
    nav.pop();
    ASSERT_TRUE(routesBecome({"directory"}));
    // The close control sits on the header's right.
    auto* close = visibleItem(QStringLiteral("directoryCloseButton"));
    ASSERT_NE(close, nullptr);
    f.tapAt(f.centreOf(close) - QPointF(8, 0));
    EXPECT_EQ(closes, 1);
}

// The score is shown as received, in 64 bits, and always inside the ring: a long number
// shrinks to the inner circle, and the arc never runs past a full turn or below none.
TEST_F(HubScreens, AnyScoreIsShownAsReceivedInsideItsRing) {
    const struct {
        const char* wire;
        const char* shown;
        double progress;
    } cases[] = {
        {"-5", "-5", 0.0},
        {"9223372036854775807", "9223372036854775807", 1.0},
        {"-9223372036854775808", "-9223372036854775808", 0.0},
        {"250", "250", 1.0},
        {"64", "64", 0.64},
    };
    start();
    nav.push(dashboardRoute());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        {
            std::lock_guard lock(mutex);
            scoreBody = std::string(R"({"success":true,"result":{"movement_health_score":)") + c.wire + "}}";
        }
        nav.push(healthScoreRoute());
        ASSERT_NE(visibleItem(QStringLiteral("healthScoreScreenContent")), nullptr);
        auto* value = f.find(QStringLiteral("healthScoreValue"));
        auto* ring = f.find(QStringLiteral("healthScoreRing"));
        ASSERT_TRUE(value && ring);
        EXPECT_EQ(value->property("text").toString(), QString::fromLatin1(c.shown));
        auto* label = value->property("label").value<QQuickItem*>();
        ASSERT_NE(label, nullptr);
        const double inner = ring->width() - 2 * ring->property("lineWidth").toDouble();
        ASSERT_TRUE(waitUntil([&] { return label->property("contentWidth").toDouble() > 0; }));
        EXPECT_LE(label->property("contentWidth").toDouble(), inner);
        EXPECT_LE(f.sceneRect(label).height(), inner);
        EXPECT_DOUBLE_EQ(ring->property("progress").toDouble(), c.progress);
        nav.pop();
        ASSERT_TRUE(waitUntil([&] { return !container->exists(healthScoreControllerProvider); }));
    }
}

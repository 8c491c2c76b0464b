// The assessments screen in a real window, its catalogue served by a scripted HTTP server on
// 127.0.0.1 through a real AssessmentsRepository.
#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/features/assessments/assessments_providers.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/services/assessments_repository_provider.h"
#include "kivo_components/theme/kivo_theme.h"
#include "support/quick_fixture.h"

#include "kivo_api/kivo_api.h"
#include "state/qml_bridge.h"

#include "request_gate.h"
#include "test_server.h"
#include "wire_json.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using namespace kivo::components;
using kivo::api::ordered_json;
using kivo::test::QuickFixture;
using kivo::test::waitUntil;

namespace {

using kivo::test::wire::envelope;

ordered_json assessment(std::int64_t id, std::optional<std::int64_t> series, std::string label,
                        std::string thumbnail, std::string description) {
    return kivo::test::wire::assessment({.id = id, .label = label, .seriesId = series,
                                         .description = description, .thumbnail = thumbnail});
}

ordered_json serie(std::int64_t id, std::string name, std::string description, std::string thumbnail) {
    return kivo::test::wire::serie(id, name, id, description, thumbnail);
}

ordered_json userValue(std::int64_t assessmentId) { return kivo::test::wire::userValue(assessmentId, "screen-user"); }

// A catalogue like the demo's: a category of series and one of single tests.
struct Backend {
    std::mutex m;
    ordered_json assessments = ordered_json::array(
        {assessment(1, 101, "Deep Squat", "", "Squat as deep as you can."),
         assessment(2, 101, "Ankle Mobility", "", "Knee to wall."),
         assessment(5, 102, "Shoulder Reach", "", "Reach behind your back."),
         assessment(11, std::nullopt, "Overhead Reach", "{base}/media/reach.png",
                    "Raise both arms overhead as far as they comfortably go, keeping the lower back flat."),
         assessment(12, std::nullopt, "Lunge Stability", "{base}/media/lunge.png", "Hold a split stance.")});
    ordered_json categories = ordered_json::array(
        {{{"id", 1}, {"name", "Mobility Screen"}, {"order", 1},
          {"assessment_series",
           ordered_json::array({serie(101, "Lower Body Mobility", "Squat, ankles, hips and balance.",
                                      "{base}/media/lower.png"),
                                serie(102, "Upper Body Mobility", "Shoulders and neck.", "")})}},
         {{"id", 2}, {"name", "Quick Checks"}, {"order", 2}, {"assessment_series", ordered_json::array()}}});
    ordered_json values = ordered_json::array({userValue(2), userValue(11)});
    int assessmentsStatus = 200;
    kivo::test::RequestGate gate{true};

    std::string withBase(std::string text, const std::string& base) {
        for (std::size_t at; (at = text.find("{base}")) != std::string::npos;) text.replace(at, 6, base);
        return text;
    }
};

std::string pictureBytes(const QString& asset) {
    QFile file(asset);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (item->objectName() == name) out.push_back(item);
    for (QQuickItem* child : item->childItems()) collect(child, name, out);
}

class AssessmentsScreen : public ::testing::Test {
protected:
    AssessmentsScreen() {
        server.raw().set_keep_alive_max_count(1);
        const std::string base = server.baseUrl();
        server.get("/api/v1/assessments", [this, base](const httplib::Request&, httplib::Response& res) {
            backend.gate.pass();
            std::lock_guard l(backend.m);
            res.status = backend.assessmentsStatus;
            res.set_content(res.status == 200 ? backend.withBase(envelope(backend.assessments), base) : "down",
                            "application/json");
        });
        server.get("/api/v1/assessments_dimensions", [this, base](const httplib::Request&, httplib::Response& res) {
            std::lock_guard l(backend.m);
            res.set_content(backend.withBase(envelope({{"assessment_series", ordered_json::array()},
                                                       {"assessment_categories", backend.categories}}),
                                             base),
                            "application/json");
        });
        server.get("/api/v1/assessment_values", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard l(backend.m);
            res.set_content(envelope(backend.values), "application/json");
        });
        server.postFixed("/api/v1/events", 200, "{}");
        const std::string picture = pictureBytes(QStringLiteral(":/Kivo/assets/assessments_thumbnail.png"));
        server.get("/media/.*", [picture](const httplib::Request&, httplib::Response& res) {
            res.set_content(picture, "image/png");
        });
    }

    void SetUp() override {
        ASSERT_TRUE(cacheDir.isValid());
    }
    void TearDown() override { backend.gate.open(); }

    ModuleKeys keys(std::string userId = "screen-user") const {
        ModuleKeys k;
        k.apiKey = "screen-key";
        k.userId = std::move(userId);
        k.apiBaseUrl = server.baseUrl();
        k.startingPage = "assessments";
        return k;
    }

    // The container: the repository pointed at the server, the picture cache in a temporary
    // folder, and module keys whose base URL takes the usage events to the same server.
    void makeContainer(std::vector<kivo::state::Override> extra = {}) {
        std::vector<kivo::state::Override> overrides = {
            assessmentsRepositoryProvider.overrideWithValue(
                std::make_shared<const kivo::assessments::AssessmentsRepository>(
                    std::make_shared<kivo::api::KivoApi>("screen-key", server.baseUrl()))),
            mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path()),
            navigatorProvider.overrideWithValue(&nav),
            closeModuleProvider.overrideWithValue(CloseModule{[this] { ++closes; }}),
        };
        for (auto& o : extra) overrides.push_back(std::move(o));
        c = std::make_unique<kivo::state::Container>(std::move(overrides));
        c->read(moduleKeysManagerProvider.notifier()).setState(keys());
        kivo::state::setContextContainer(f.engine().rootContext(), c.get());
    }

    bool loadPage() {
        const bool ok = f.loadUrl(QUrl(kivo::components::qmlUrl(
            QStringLiteral("features/assessments/AssessmentsPage.qml"))));
        if (!ok) ADD_FAILURE() << f.errors().toStdString();
        return ok;
    }

    QString text(const QString& objectName) {
        QQuickItem* item = f.find(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    bool visible(const QString& objectName) {
        QQuickItem* item = f.find(objectName);
        return item && item->isVisible();
    }
    QList<QQuickItem*> all(const QString& objectName) {
        QList<QQuickItem*> out;
        collect(f.view().contentItem(), objectName, out);
        return out;
    }
    QStringList headings() {
        QStringList out;
        for (QQuickItem* h : all(QStringLiteral("assessmentsHeadingText"))) out << h->property("text").toString();
        return out;
    }
    QStringList entryTitles() {
        QStringList out;
        for (QQuickItem* t : all(QStringLiteral("assessmentListItemTitle"))) out << t->property("text").toString();
        return out;
    }
    // Every picture has settled (shown, empty or failed).
    bool picturesSettled() {
        for (QQuickItem* i : all(QStringLiteral("assessmentListItemImage"))) {
            const QString view = kivo::test::mediaViewOf(i);
            if (view == QLatin1String("loading")) return false;
            if (view == QLatin1String("image")) {
                auto* picture = i->findChild<QQuickItem*>(QStringLiteral("cachedImagePicture"));
                if (picture && picture->property("status").toInt() != 1) return false;
            }
        }
        return true;
    }
    // A click as the window gets it after a stall: press and release queued, delivered later
    // in one go with whatever else waited.
    void queueClick(QPointF p) {
        QQuickWindow* w = &f.view();
        static ulong stamp = 1000000;
        auto* press = new QMouseEvent(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton,
                                      Qt::LeftButton, Qt::NoModifier);
        press->setTimestamp(stamp += 40);
        auto* release = new QMouseEvent(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton,
                                        Qt::NoButton, Qt::NoModifier);
        release->setTimestamp(stamp += 40);
        QCoreApplication::postEvent(w, press);
        QCoreApplication::postEvent(w, release);
    }
    int startedEvents() const {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path == "/api/v1/events" && r.body.find("\"assessment_started\"") != std::string::npos;
        return n;
    }
    bool waitForList() {
        return waitUntil([this] { return visible("assessmentsContentList") && !all("assessmentListItemInfo").empty(); });
    }

    // Declared in this order: the window goes first, then the container, then the server.
    kivo::test::TestServer server;
    Backend backend;
    QTemporaryDir cacheDir;
    kivo::platform::Navigator nav;
    int closes = 0;
    std::unique_ptr<kivo::state::Container> c;
    QuickFixture f;
};

}  // namespace

TEST_F(AssessmentsScreen, SkeletonWhileTheCatalogueLoads) {
    backend.gate.close();
    makeContainer();
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(waitUntil([this] { return visible("assessmentsLoadingList"); }));
    EXPECT_FALSE(visible("assessmentsContentList"));
    EXPECT_TRUE(visible("assessmentsTitlePlaceholder"));
    EXPECT_EQ(all("assessmentsBackButton").size(), 1);
    f.settle(std::chrono::milliseconds(700));  // the sweep somewhere in the middle
    f.grab("assessments-loading");

    backend.gate.open();
    ASSERT_TRUE(waitForList());
    EXPECT_FALSE(visible("assessmentsLoadingList"));
}

TEST_F(AssessmentsScreen, FailureShowsTheErrorScreen) {
    backend.assessmentsStatus = 500;
    makeContainer();
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(waitUntil([this] { return visible("errorScreen"); }));
    EXPECT_EQ(text("errorScreenText"), "Something went wrong.");
    EXPECT_EQ(text("errorScreenGoBack"), "GO BACK");
    EXPECT_FALSE(visible("assessmentsContentList"));
    f.grab("assessments-error");

    // The first page of the module: "GO BACK" closes it.
    f.tap(f.find("errorScreenGoBack"));
    EXPECT_TRUE(waitUntil([this] { return closes == 1; }));
}

TEST_F(AssessmentsScreen, ShowsCategoriesWithHeadingsEntriesAndTheCounter) {
    makeContainer();
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(waitForList());
    EXPECT_EQ(text("assessmentsTitleText"), "Assessments");
    EXPECT_EQ(headings(), (QStringList{"Mobility Screen", "Quick Checks"}));
    EXPECT_EQ(entryTitles(),
              (QStringList{"Lower Body Mobility", "Upper Body Mobility", "Overhead Reach", "Lunge Stability"}));
    // Series 101 (one of its tests answered) and test 11 are complete.
    EXPECT_EQ(text("assessmentCounter"), "2/4 complete");
    const auto badges = all("assessmentListItemStatus");
    ASSERT_EQ(badges.size(), 4);
    EXPECT_EQ((QList<bool>{badges[0]->isVisible(), badges[1]->isVisible(), badges[2]->isVisible(),
                           badges[3]->isVisible()}),
              (QList<bool>{true, false, true, false}));
    // The series without a thumbnail shows the empty picture.
    const auto pictures = all("assessmentListItemImage");
    ASSERT_EQ(pictures.size(), 4);
    EXPECT_EQ(kivo::test::mediaViewOf(pictures[1]), "empty");
    ASSERT_TRUE(waitUntil([this] { return picturesSettled(); }));
    EXPECT_EQ(kivo::test::mediaViewOf(pictures[0]), "image");
    f.grab("assessments-list");

    // Four requests for the categories, with the key and the user id.
    std::vector<std::string> paths;
    for (const auto& r : server.requests())
        if (r.path.rfind("/api/", 0) == 0) paths.push_back(r.path + (r.rawQuery.empty() ? "" : "?" + r.rawQuery));
    EXPECT_EQ(paths, (std::vector<std::string>{"/api/v1/assessments", "/api/v1/assessment_values?user_id=screen-user",
                                               "/api/v1/assessments_dimensions",
                                               "/api/v1/assessment_values?user_id=screen-user"}));
}

// The title begins beside the back button and is drawn whole; scrolled, the list goes under
// the app bar and nothing of it shows beside the button.
TEST_F(AssessmentsScreen, TitleDrawnWholeThenScrolledUnderTheAppBar) {
    makeContainer();
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(waitForList());
    QQuickItem* title = f.find(QStringLiteral("assessmentsTitleText"));
    QQuickItem* back = f.find(QStringLiteral("assessmentsBackButton"));
    QQuickItem* list = f.find(QStringLiteral("assessmentsList"));
    ASSERT_TRUE(title && back && list);
    EXPECT_LT(f.sceneRect(title).top(), f.sceneRect(back).bottom());  // the case that was cut
    EXPECT_EQ(f.visibleRect(title), f.sceneRect(title));

    list->setProperty("contentY", list->property("originY").toReal() + 15);
    ASSERT_GT(f.sceneRect(title).bottom(), f.sceneRect(back).bottom());  // partly under the app bar
    EXPECT_EQ(f.visibleRect(title).top(), f.sceneRect(back).bottom());
}

TEST_F(AssessmentsScreen, WithoutCategoriesOneBlockWithoutHeadingListsEveryAssessment) {
    backend.categories = ordered_json::array();
    makeContainer();
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(waitForList());
    EXPECT_TRUE(headings().isEmpty());
    EXPECT_EQ(entryTitles(), (QStringList{"Deep Squat", "Ankle Mobility", "Shoulder Reach", "Overhead Reach",
                                          "Lunge Stability"}));
    EXPECT_EQ(text("assessmentCounter"), "2/5 complete");
    ASSERT_TRUE(waitUntil([this] { return picturesSettled(); }));
    f.grab("assessments-fallback");
}

TEST_F(AssessmentsScreen, RefreshKeepsTheEntriesWhileTheCounterReadsZero) {
    makeContainer();
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(waitForList());
    ASSERT_TRUE(waitUntil([this] { return picturesSettled(); }));
    EXPECT_EQ(text("assessmentCounter"), "2/4 complete");
    QQuickItem* firstCard = all("assessmentListItemInfo").value(0);

    // A submission answered test 5 (series 102); the list is invalidated behind the dialog.
    backend.gate.close();
    {
        std::lock_guard l(backend.m);
        backend.values.push_back(userValue(5));
    }
    c->invalidate(assessmentsProvider);
    ASSERT_TRUE(waitUntil([this] { return text("assessmentCounter") == "0/0 complete"; }));
    EXPECT_TRUE(visible("assessmentsContentList"));
    EXPECT_FALSE(visible("assessmentsLoadingList"));
    EXPECT_EQ(entryTitles().size(), 4);
    EXPECT_EQ(all("assessmentListItemInfo").value(0), firstCard);  // the same delegates stay
    EXPECT_TRUE(picturesSettled());                                // no picture reloads
    f.grab("assessments-refreshing");

    backend.gate.open();
    ASSERT_TRUE(waitUntil([this] { return text("assessmentCounter") == "3/4 complete"; }));
    EXPECT_TRUE(all("assessmentListItemStatus").value(1)->isVisible());
    EXPECT_EQ(all("assessmentListItemInfo").value(0), firstCard);
}

TEST_F(AssessmentsScreen, NewUserIdShowsTheSkeletonAgain) {
    makeContainer();
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(waitForList());
    backend.gate.close();
    c->read(moduleKeysManagerProvider.notifier()).setState(keys("another-user"));
    ASSERT_TRUE(waitUntil([this] { return visible("assessmentsLoadingList"); }));
    backend.gate.open();
    ASSERT_TRUE(waitForList());
    bool sawNewUser = false;
    for (const auto& r : server.requests()) sawNewUser |= r.rawQuery == "user_id=another-user";
    EXPECT_TRUE(sawNewUser);
}

TEST_F(AssessmentsScreen, TapCountsAStartedAssessmentAndOpensTheEntrysScreen) {
    using kivo::assessments::AssessmentInfo;
    // One entry with neither id (nothing to open) beside a series and a single test.
    const AssessmentCategories categories = {
        {.id = 0,
         .name = "",
         .assessmentInfos = {
             AssessmentInfo{.id = 9, .name = "Nowhere", .description = "Neither a series nor a test."},
             AssessmentInfo{.id = 101, .name = "Lower Body Mobility", .description = "A series.", .serieId = 101},
             AssessmentInfo{.id = 12, .name = "Lunge Stability", .description = "A test.", .assessmentId = 12},
         }}};
    makeContainer({assessmentsProvider.overrideWithValue(categories)});
    nav.push(assessmentsRoute());
    ASSERT_TRUE(f.loadQml("import QtQuick\nimport Kivo\nNavigatorView { navigator: KivoShell.navigator }"))
        << f.errors().toStdString();
    ASSERT_TRUE(waitForList());
    const auto cards = all("assessmentListItemInfo");
    ASSERT_EQ(cards.size(), 3);

    f.tap(cards[0]);
    EXPECT_TRUE(waitUntil([this] { return c->read(usageDataManagerProvider).assessmentsStarted == 1; }));
    f.settle(std::chrono::milliseconds(300));
    EXPECT_EQ(nav.routeNames(), QStringList{"assessments"});
    // The count posts its event to the backend.
    EXPECT_TRUE(waitUntil([this] {
        for (const auto& r : server.requests())
            if (r.path == "/api/v1/events" && r.body.find("\"assessment_started\"") != std::string::npos) return true;
        return false;
    }));

    f.tap(cards[1]);
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames().size() == 2; }));
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment-series"}));
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 2);
    EXPECT_EQ(nav.routes()->data(nav.routes()->index(1), kivo::platform::RouteListModel::ArgumentsRole).toMap(),
              (QVariantMap{{"serieId", 101}}));
    f.settle(std::chrono::milliseconds(400));  // the slide-in
    f.grab("assessments-tap-series");

    nav.pop();
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames().size() == 1; }));
    f.settle(std::chrono::milliseconds(100));
    f.tap(cards[2]);
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames().size() == 2; }));
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment"}));
    EXPECT_EQ(nav.routes()->data(nav.routes()->index(1), kivo::platform::RouteListModel::ArgumentsRole).toMap(),
              (QVariantMap{{"assessmentId", 12}}));
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 3);
}

// Three taps on entries queued behind a stall: one page opens and one start is counted; a
// press that began on the list ends on nothing of the new page, and taps made while a page
// slides in do not reach it.
TEST_F(AssessmentsScreen, TapsQueuedBehindAStallOpenOnePageAndCountOnce) {
    using kivo::assessments::AssessmentInfo;
    const AssessmentCategories categories = {
        {.id = 0,
         .name = "",
         .assessmentInfos = {
             AssessmentInfo{.id = 12, .name = "Lunge Stability", .description = "A test.", .assessmentId = 12},
             AssessmentInfo{.id = 13, .name = "Hip Reach", .description = "A test.", .assessmentId = 13},
         }}};
    makeContainer({assessmentsProvider.overrideWithValue(categories)});
    nav.push(assessmentsRoute());
    ASSERT_TRUE(f.loadQml("import QtQuick\nimport Kivo\nNavigatorView { navigator: KivoShell.navigator }"))
        << f.errors().toStdString();
    ASSERT_TRUE(waitForList());
    ASSERT_TRUE(f.waitForEntrances());
    const auto cards = all("assessmentListItemInfo");
    ASSERT_EQ(cards.size(), 2);

    queueClick(f.centreOf(cards[0]));
    queueClick(f.centreOf(cards[0]));
    queueClick(f.centreOf(cards[1]));
    // The later event: the opened page has entered and the first count has reached the backend.
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames().size() == 2 && !f.inputHeld() && startedEvents() >= 1; }));
    f.settle(std::chrono::milliseconds(100));
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment"}));
    EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("assessmentId")).toLongLong(), 12);
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 1);
    EXPECT_EQ(startedEvents(), 1);

    // A press on the list, then a page appears under the finger, then the release.
    nav.pop();
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames().size() == 1; }));
    f.settle(std::chrono::milliseconds(100));
    const QPoint p = f.centreOf(cards[1]).toPoint();
    QTest::mousePress(&f.view(), Qt::LeftButton, Qt::NoModifier, p);
    nav.push(assessmentsRoute());  // a second list: its first card lies under the finger
    ASSERT_TRUE(waitUntil([this] { return all("assessmentListItemInfo").size() == 4; }));
    QTest::mouseRelease(&f.view(), Qt::LeftButton, Qt::NoModifier, p);
    // Taps while the new list slides in.
    queueClick(p);
    queueClick(p);
    ASSERT_TRUE(f.waitForEntrances());
    f.settle(std::chrono::milliseconds(100));
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessments"}));
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 1);

    // Once it has entered, a tap works.
    f.tapAt(p);
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames().size() == 3; }));
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 2);
}

TEST_F(AssessmentsScreen, HostColoursAndHiddenShadows) {
    makeContainer();
    f.theme().applyHostTheme(QVariantMap{{"hide_drop_shadow", true},
                                         {"assessments_items_background", "#FFFDEBD3"},
                                         {"assessments_background", "#FFF4F6FB"},
                                         {"assessments_light", "#FFD5E8E0"},
                                         {"assessments", "#FF1B7F5C"}},
                             QVariant());
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(waitForList());
    ASSERT_TRUE(waitUntil([this] { return picturesSettled(); }));
    EXPECT_FALSE(visible("assessmentsTitleShadow"));
    EXPECT_EQ(f.find("assessmentsTitleText")->property("color").value<QColor>(), QColor("#1B7F5C"));
    EXPECT_EQ(f.find("kivoScaffoldSheet")->property("color").value<QColor>(), QColor("#F4F6FB"));
    EXPECT_EQ(f.find("kivoScaffoldPage")->property("color").value<QColor>(), QColor("#D5E8E0"));
    QQuickItem* card = all("roundedContainerCard").value(0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->property("color").value<QColor>(), QColor("#FDEBD3"));
    for (QQuickItem* shadow : all("roundedContainerShadow")) EXPECT_FALSE(shadow->property("shown").toBool());
    f.grab("assessments-themed");
}

// The single assessment's screens in a real window (run under xvfb-run -a), with the real
// navigator and holders against a loopback server: a bilateral test through left, right and
// completion; the module opened on the assessment; a custom action; the screens' edge cases.
// Screenshots: <build>/screenshots/assessment-*.png.

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/features/assessment/assessment_holders.h"
#include "kivo_components/features/assessment/assessment_providers.h"
#include "kivo_components/features/assessment_common/answer_record.h"
#include "kivo_components/features/assessments/assessments_providers.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "platform/navigation/navigator.h"
#include "state/qml_bridge.h"

#include "support/quick_fixture.h"
#include "request_gate.h"
#include "test_server.h"
#include "test_files.h"
#include "support/module_keys_fixture.h"

#include <QFile>
#include <QQmlContext>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo::components;
using kivo::platform::ordered_json;
using kivo::test::waitUntil;
using kivo::test::readFile;

namespace {

ordered_json wireAssessment(std::int64_t id, bool bilateral, const std::string& video,
                            const std::string& base, const std::string& type) {
    ordered_json values = ordered_json::array();
    const char* words[] = {"Not at all", "Half way", "All the way"};
    for (int i = 0; i < 3; ++i)
        values.push_back({{"id", id * 10 + i},
                          {"description", words[i]},
                          {"assessment_id", id},
                          {"value", std::to_string(i + 1)},
                          {"assessment_value_image", base + "/media/image/assessment-back-comfort.jpg"}});
    return {{"id", id},
            {"partner_id", 1},
            {"label", "Deep squat"},
            {"assessment_thumbnail", base + "/media/image/assessment-back-comfort.jpg"},
            {"assessment_video", video},
            {"assessment_type", type},
            {"assessment_series_id", nullptr},
            {"assessment_category_id", nullptr},
            {"cues", {"Stand with your feet apart", "Lower your hips slowly", "Keep your heels down"}},
            {"description", "How deep you can squat"},
            {"available_assessment_values", values},
            {"is_bilateral", bilateral},
            {"assessment_question", "How far down does your {side} hip go?"},
            {"answering_directions", "Choose the picture closest to you"}};
}

// Screens over the real holders, navigator and QML, against a loopback backend.
class SingleAssessmentScreen : public ::testing::Test {
protected:
    void SetUp() override {
        server.raw().set_keep_alive_max_count(1);
        const std::string base = server.baseUrl();
        const std::string video = readFile(QStringLiteral(KIVO_BUILD_DIR "/demo_media/video/assessment-deep-squat.mp4")).toStdString();
        const std::string image = readFile(QStringLiteral(KIVO_BUILD_DIR "/demo_media/image/assessment-back-comfort.jpg")).toStdString();
        server.getFixed("/media/video/a.mp4", video.empty() ? 404 : 200, video, "video/mp4");
        server.getFixed("/media/image/assessment-back-comfort.jpg", image.empty() ? 404 : 200, image,
                        "image/jpeg");
        server.getFixed("/api/v1/assessments/7", 200,
                        ordered_json{{"result", wireAssessment(7, true, base + "/media/video/a.mp4", base, "Multiple Choice")}}.dump());
        server.getFixed("/api/v1/assessments/8", 200,
                        ordered_json{{"result", [&] {
                            auto a = wireAssessment(8, false, "", base, "Discrete slider");
                            a["assessment_question"] = "How comfortable is your back today?";
                            return a;
                        }()}}.dump());
        server.getFixed("/api/v1/assessments/9", 500, "down", "text/plain");
        server.post("/api/v1/assessment_values", [this](const auto&, auto& res) {
            submission.pass();
            res.set_content("", "application/json");
        });
        server.postFixed("/api/v1/events", 200, R"({"result":{}})");
    }

    // A held submission goes before the server stops (it waits for its handlers).
    void TearDown() override { submission.open(); }

    void start(const std::string& startingPage, std::vector<kivo::state::Override> extra = {}) {
        ModuleKeys keys = kivo::test::moduleKeys(server.baseUrl(), startingPage);
        std::vector<kivo::state::Override> overrides{
            moduleKeysManagerProvider.overrideWithState(keys),
            mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path()),
            navigatorProvider.overrideWithValue(&nav),
            closeModuleProvider.overrideWithValue(CloseModule{[this] { ++closes; }})};
        for (auto& o : extra) overrides.push_back(std::move(o));
        container = std::make_unique<kivo::state::Container>(std::move(overrides));
        kivo::state::setContextContainer(f.engine().rootContext(), container.get());
        ASSERT_TRUE(f.loadQml(QStringLiteral("import Kivo\nNavigatorView { navigator: KivoShell.navigator }")))
            << f.errors().toStdString();
    }

    void open(std::int64_t id) { nav.push(assessmentRoute(id)); }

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
    QStringList routes() const { return nav.routeNames(); }
    void settleRoutes(const QStringList& expected) {
        EXPECT_TRUE(waitUntil([&] { return routes() == expected; })) << routes().join(',').toStdString();
        f.settle(std::chrono::milliseconds(350));
    }

    // Posts a usage event after whatever the test did and waits for it at the server: a
    // request that the test's action would have sent is on its way before this one.
    void waitForALaterRequest() {
        container->read(usageDataManagerProvider.notifier()).incrementWorkoutsStarted();
        ASSERT_TRUE(waitUntil([&] {
            for (const auto& r : server.requests())
                if (r.body.find("\"workout_started\"") != std::string::npos) return true;
            return false;
        }));
    }
    std::vector<std::string> submissions() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (r.method == "POST" && r.path == "/api/v1/assessment_values") out.push_back(r.body);
        return out;
    }

    // Answers assessment 7 (bilateral) with the first two choices and waits for the dialog.
    void answerBothSides() {
        auto* action = visibleItem(QStringLiteral("inputActionButton"));
        ASSERT_NE(action, nullptr);
        f.settle();
        for (const char* choice : {"choice0", "choice1"}) {
            f.tap(visibleItem(QString::fromLatin1(choice)));
            ASSERT_TRUE(waitUntil([&] { return action->isEnabled(); }));
            f.tap(action);
        }
    }

    // The list screen's holder with one category of single assessments 7, 8, 3.
    static std::vector<kivo::state::Override> listOf783() {
        using kivo::assessments::AssessmentCategory;
        using kivo::assessments::AssessmentInfo;
        std::vector<AssessmentInfo> entries;
        for (std::int64_t id : {7, 8, 3})
            entries.push_back(AssessmentInfo{.id = id, .name = "A", .assessmentId = id});
        return {assessmentsProvider.overrideWithValue(
            AssessmentCategories{AssessmentCategory{.id = 1, .name = "Mobility", .assessmentInfos = entries}})};
    }

    // Submissions pass at once unless a test closes it (declared before the server, so
    // that it outlives the server's threads).
    kivo::test::RequestGate submission{true};
    kivo::test::TestServer server;
    QTemporaryDir cacheDir;
    kivo::platform::Navigator nav;
    std::unique_ptr<kivo::state::Container> container;
    kivo::test::QuickFixture f;
    int closes = 0;
};

}  // namespace

TEST_F(SingleAssessmentScreen, BilateralThroughLeftRightAndCompletion) {
    start("assessments");
    open(7);
    ASSERT_NE(visibleItem(QStringLiteral("assessmentContent")), nullptr);

    // The information sheet opens by itself shortly after the first frame.
    settleRoutes({"assessment", "assessment-info"});
    ASSERT_NE(visibleItem(QStringLiteral("assessmentInfoSheet")), nullptr);
    EXPECT_FALSE(f.find(QStringLiteral("assessmentInfoClose"))->isVisible());
    f.settle(std::chrono::milliseconds(800));
    f.grab(QStringLiteral("assessment-info"));
    f.tapAt(QPointF(195, 60));  // outside the sheet
    settleRoutes({"assessment"});

    EXPECT_EQ(textOf(QStringLiteral("assessmentHeading")), "DEEP SQUAT");
    EXPECT_TRUE(f.find(QStringLiteral("assessmentInfoButton"))->isVisible());
    auto* action = visibleItem(QStringLiteral("inputActionButton"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->property("text").toString(), "Confirm Side");
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(textOf(QStringLiteral("assessmentQuestion")).contains("Left"));
    f.grab(QStringLiteral("assessment-left-empty"));

    QPointer<QQuickItem> leftControl = visibleItem(QStringLiteral("multipleChoiceValues"));
    ASSERT_TRUE(leftControl);
    f.tap(visibleItem(QStringLiteral("choice1")));
    ASSERT_TRUE(waitUntil([&] { return action->isEnabled(); }));
    f.settle();
    f.grab(QStringLiteral("assessment-left"));
    f.tap(action);

    // The right side: a fresh control, its own texts, the action disabled again.
    ASSERT_TRUE(waitUntil([&] { return action->property("text").toString() == "Confirm Values"; }));
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return leftControl.isNull(); }));
    EXPECT_TRUE(textOf(QStringLiteral("assessmentQuestion")).contains("Right"));
    EXPECT_FALSE(textOf(QStringLiteral("assessmentQuestion")).contains("Left"));
    EXPECT_TRUE(submissions().empty());
    f.tap(visibleItem(QStringLiteral("choice2")));
    ASSERT_TRUE(waitUntil([&] { return action->isEnabled(); }));
    f.settle();
    f.grab(QStringLiteral("assessment-right"));
    f.tap(action);

    settleRoutes({"assessment", "assessment-complete"});
    EXPECT_EQ(submissions(),
              std::vector<std::string>{
                  R"([{"user_id":"user-1","assessment_values":{"7":{"left_value":"2","right_value":"3"}}}])"});
    EXPECT_EQ(container->read(usageDataManagerProvider).assessmentsSubmitted, 1);
    ASSERT_NE(visibleItem(QStringLiteral("assessmentCompleteDialog")), nullptr);
    EXPECT_EQ(textOf(QStringLiteral("assessmentCompleteHeading")), "DEEP SQUAT");
    EXPECT_EQ(textOf(QStringLiteral("assessmentCompleteTitle")), "Complete");
    EXPECT_TRUE(f.find(QStringLiteral("assessmentSeeAll"))->isVisible());
    EXPECT_FALSE(f.find(QStringLiteral("assessmentAllDone"))->isVisible());
    // Opened without the list screen: nothing keeps the list, so no "Continue".
    EXPECT_FALSE(f.find(QStringLiteral("assessmentCompleteNext"))->isVisible());
    f.settle(std::chrono::milliseconds(800));
    f.grab(QStringLiteral("assessment-complete"));
}

TEST_F(SingleAssessmentScreen, OpenedOnTheAssessmentOnlyAllDoneWhichCloses) {
    start("assessment");
    open(7);
    settleRoutes({"assessment", "assessment-info"});
    f.tapAt(QPointF(195, 60));
    settleRoutes({"assessment"});
    auto* action = visibleItem(QStringLiteral("inputActionButton"));
    ASSERT_NE(action, nullptr);
    f.settle();
    for (const char* header : {"choice0", "choice1"}) {
        f.tap(visibleItem(QString::fromLatin1(header)));
        ASSERT_TRUE(waitUntil([&] { return action->isEnabled(); }));
        f.tap(action);
    }
    settleRoutes({"assessment", "assessment-complete"});
    auto* allDone = visibleItem(QStringLiteral("assessmentAllDone"));
    ASSERT_NE(allDone, nullptr);
    EXPECT_FALSE(f.find(QStringLiteral("assessmentSeeAll"))->isVisible());
    EXPECT_FALSE(f.find(QStringLiteral("assessmentCompleteNext"))->isVisible());
    f.grab(QStringLiteral("assessment-complete-all-done"));
    f.tap(allDone);
    EXPECT_EQ(closes, 1);
}

// Left or covered before its delay, a page's sheet never opens (not over the page then shown).
// The later event waited for is the sheet of the assessment opened last, whose delay started
// after the first one's.
TEST_F(SingleAssessmentScreen, SheetOfAPageLeftOrCoveredBeforeItsDelayNeverOpens) {
    start("assessments");
    struct Case {
        const char* name;
        bool leave;
        QStringList expected;
    };
    for (const Case& k :
         {Case{"left", true, {"assessment", "assessment", "assessment", "assessment-info"}},
          Case{"covered", false, {"assessment", "assessment", "assessment", "assessment", "assessment-info"}}}) {
        SCOPED_TRACE(k.name);
        nav.reset(assessmentRoute(8));
        ASSERT_TRUE(waitUntil([&] { return routes() == QStringList{"assessment"}; }));
        f.waitForEntrances();
        open(7);
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem* r = f.find(QStringLiteral("route-assessment"));
            return f.find(QStringLiteral("assessmentInfoButton")) && r;
        }));
        f.settle(std::chrono::milliseconds(100));  // drawn: its delay runs
        if (k.leave) nav.pop();
        open(8);
        f.waitForEntrances();
        open(7);
        ASSERT_TRUE(waitUntil([&] { return nav.topRouteName() == "assessment-info"; }));
        f.settle(std::chrono::milliseconds(300));
        EXPECT_EQ(routes(), k.expected);
    }
}

// Back pops at once whatever the page's video is doing: here its media server accepts the
// connection and never answers. The page is gone on the next frames.
TEST_F(SingleAssessmentScreen, BackLeavesAtOnceWhileTheMediaServerIsSilent) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<std::unique_ptr<QTcpSocket>> held;  // accepted, never answered
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection()) held.emplace_back(s);
    });
    const std::string base = server.baseUrl();
    const std::string video = "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/media/video/s.mp4";
    server.getFixed("/api/v1/assessments/20", 200,
                    ordered_json{{"result", wireAssessment(20, false, video, base, "Video-Slider")}}.dump());
    start("assessments");
    open(8);
    open(20);
    ASSERT_NE(visibleItem(QStringLiteral("assessmentBack")), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !held.empty(); }));  // the video is being fetched
    // The sheet opens by itself (the page has a video); it is not what this test is about.
    ASSERT_TRUE(waitUntil([&] { return nav.topRouteName() == "assessment-info"; }));
    nav.pop();
    ASSERT_TRUE(f.waitForEntrances());
    f.tap(f.find(QStringLiteral("assessmentBack")));
    EXPECT_EQ(routes(), QStringList{"assessment"});
    int frames = 0;
    QObject::connect(&f.view(), &QQuickWindow::frameSwapped, &f.view(), [&] { ++frames; });
    f.view().update();
    ASSERT_TRUE(waitUntil([&] { return frames >= 2; }));
    int pages = 0;
    std::function<void(QQuickItem*)> count = [&](QQuickItem* i) {
        if (i->objectName() == QLatin1String("route-assessment")) ++pages;
        for (QQuickItem* child : i->childItems()) count(child);
    };
    count(f.view().contentItem());
    EXPECT_EQ(pages, 1);
}

TEST_F(SingleAssessmentScreen, WithoutVideoNoSheetNoInfoButtonAndQuestionHeading) {
    start("assessments");
    open(8);
    ASSERT_NE(visibleItem(QStringLiteral("assessmentContent")), nullptr);
    f.settle(std::chrono::milliseconds(1000));
    EXPECT_EQ(routes(), QStringList{"assessment"});
    EXPECT_EQ(textOf(QStringLiteral("assessmentHeading")), "Question ");
    EXPECT_FALSE(f.find(QStringLiteral("assessmentInfoButton"))->isVisible());
    EXPECT_EQ(visibleItem(QStringLiteral("inputActionButton"))->property("text").toString(), "Confirm");
    f.grab(QStringLiteral("assessment-no-video"));
}

TEST_F(SingleAssessmentScreen, FailedLoadShowsTheErrorScreen) {
    start("assessments");
    open(9);
    ASSERT_NE(visibleItem(QStringLiteral("assessmentPageError")), nullptr);
    f.grab(QStringLiteral("assessment-error"));
}

TEST_F(SingleAssessmentScreen, InfoButtonAndCloseIconOfTheTheme) {
    start("assessments");
    open(7);
    settleRoutes({"assessment", "assessment-info"});
    // Dragging the sheet down closes it.
    auto* sheet = visibleItem(QStringLiteral("assessmentInfoSheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(f.waitForEntrances());  // a press while the sheet fades in goes nowhere
    // By its top band (the grab line), where nothing else takes the drag.
    const QPoint from = f.sceneRect(sheet).topLeft().toPoint() + QPoint(60, 8);
    QTest::mousePress(&f.view(), Qt::LeftButton, Qt::NoModifier, from);
    for (int dy = 20; dy <= 300; dy += 20)
        QTest::mouseMove(&f.view(), from + QPoint(0, dy), 10);
    QTest::mouseRelease(&f.view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 300));
    settleRoutes({"assessment"});

    f.tap(visibleItem(QStringLiteral("assessmentInfoButton")));
    settleRoutes({"assessment", "assessment-info"});
    // A tap on the sheet itself keeps it open.
    f.tap(visibleItem(QStringLiteral("assessmentInfoCues")));
    f.settle();
    EXPECT_EQ(routes(), (QStringList{"assessment", "assessment-info"}));
}

TEST_F(SingleAssessmentScreen, CustomActionGetsTheLeftAnswerAlone) {
    start("assessments");
    // The relief flow's use: the content with an action of its own.
    ASSERT_TRUE(f.loadQml(QStringLiteral(R"(
import QtQuick
import Kivo
import Kivo.Assessments
Item {
    id: root
    property var received: undefined
    objectName: "customRoot"
    ReliefPageLoadModel { id: fetched; kind: ReliefScreenKind.Assessment; pageId: "7" }
    Loader {
        anchors.fill: parent
        active: fetched.display === AsyncDisplay.Data
        sourceComponent: AssessmentContent {
            assessmentId: "7"
            hasCustomAction: true
            onCustomAction: (values) => { root.received = values }
        }
    }
})")))
        << f.errors().toStdString();
    auto* action = visibleItem(QStringLiteral("inputActionButton"));
    ASSERT_NE(action, nullptr);
    f.settle();  // the grid takes two columns once it knows there is a video
    f.tap(visibleItem(QStringLiteral("choice0")));
    ASSERT_TRUE(waitUntil([&] { return action->isEnabled(); }));
    EXPECT_EQ(action->property("text").toString(), "Confirm Side");
    f.tap(action);
    ASSERT_TRUE(waitUntil([&] { return f.root()->property("received").isValid(); }));
    const auto values = f.root()->property("received").value<AssessmentAnswers>().values;
    ASSERT_EQ(values.size(), 1u);
    ASSERT_TRUE(values.contains("7"));
    EXPECT_EQ(values.at("7"), "1");
    waitForALaterRequest();
    EXPECT_TRUE(submissions().empty());
    EXPECT_EQ(container->read(assessmentInputProvider(7)).status, FormSubmissionStatus::initial);
}

TEST_F(SingleAssessmentScreen, ContinueCountsAStartAndReplacesTheAssessment) {
    start("assessments", listOf783());
    // The list screen underneath keeps the list holder alive.
    auto list = container->listen(assessmentsProvider, [](const auto&, const auto&) {});
    open(7);
    settleRoutes({"assessment", "assessment-info"});
    f.tapAt(QPointF(195, 60));
    settleRoutes({"assessment"});
    answerBothSides();
    settleRoutes({"assessment", "assessment-complete"});

    auto* next = visibleItem(QStringLiteral("nextAssessmentContinue"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->property("text").toString(), "Continue");
    EXPECT_TRUE(f.find(QStringLiteral("assessmentSeeAll"))->isVisible());
    f.settle(std::chrono::milliseconds(600));
    f.grab(QStringLiteral("assessment-complete-continue"));
    EXPECT_EQ(container->read(usageDataManagerProvider).assessmentsStarted, 0);

    f.tap(next);
    EXPECT_TRUE(waitUntil([&] { return routes() == QStringList{"assessment"}; }));
    ASSERT_NE(nav.top(), nullptr);
    EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("assessmentId")).toLongLong(), 8);
    EXPECT_EQ(container->read(usageDataManagerProvider).assessmentsStarted, 1);
    EXPECT_EQ(container->read(usageDataManagerProvider).assessmentsSubmitted, 1);
    // The next assessment's own screen, with its own (fresh) answers.
    EXPECT_TRUE(waitUntil([&] { return textOf(QStringLiteral("assessmentHeading")) == "Question "; }));
}

// Six fast taps on "Confirm": the first submits, three land on the spinner while the
// submission is held at the server, two on the completion dialog while it enters, so none
// reaches "Continue" or "See All Assessments" that appear under the finger. Each tap is made
// in the state it is meant for (a tap after the dialog entered is a real tap on it, however
// fast the finger was meant to be). The later event waited for is the dialog having entered.
TEST_F(SingleAssessmentScreen, FastTapsOnConfirmEndOnTheCompletionDialog) {
    submission.close();
    start("assessments", listOf783());
    auto list = container->listen(assessmentsProvider, [](const auto&, const auto&) {});
    nav.push(*makeRoute(QStringLiteral("assessments"), {}));
    // 8 (a discrete slider) is followed by 3 in its category: the dialog offers "Continue".
    open(8);
    auto* action = visibleItem(QStringLiteral("inputActionButton"));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        auto* page = f.find(QStringLiteral("route-assessment"));
        return page && page->x() == 0;
    }));
    f.settle();
    QQuickItem* slider = visibleItem(QStringLiteral("discreteSlider"));
    ASSERT_NE(slider, nullptr);
    f.tap(slider);
    ASSERT_TRUE(waitUntil([&] { return action->isEnabled(); }));
    const QPoint p = f.centreOf(action).toPoint();
    const auto fastTap = [&] {
        QTest::mouseClick(&f.view(), Qt::LeftButton, Qt::NoModifier, p);
        kivo::test::spin(std::chrono::milliseconds(40));
    };
    fastTap();
    ASSERT_TRUE(waitUntil([&] { return submission.waiting() == 1; }));
    for (int i = 0; i < 3; ++i) fastTap();
    EXPECT_EQ(routes(), QStringList({"assessments", "assessment"}));
    submission.open();
    // Seen at the first check after its push: it enters until 250 ms after its first frame.
    ASSERT_TRUE(waitUntil([&] { return routes().endsWith("assessment-complete"); }))
        << routes().join(',').toStdString();
    int tapsWhileEntering = 0;
    for (int i = 0; i < 2 && f.inputHeld(); ++i, ++tapsWhileEntering) fastTap();
    EXPECT_GE(tapsWhileEntering, 1);
    ASSERT_TRUE(waitUntil([&] { return routes().endsWith("assessment-complete") && !f.inputHeld(); }))
        << routes().join(',').toStdString();
    ASSERT_TRUE(visibleItem(QStringLiteral("nextAssessmentContinue")));
    waitForALaterRequest();
    EXPECT_EQ(routes(), QStringList({"assessments", "assessment", "assessment-complete"}));
    EXPECT_EQ(submissions().size(), 1u);
    EXPECT_EQ(container->read(usageDataManagerProvider).assessmentsStarted, 0);
    EXPECT_EQ(container->read(usageDataManagerProvider).assessmentsSubmitted, 1);
}

TEST_F(SingleAssessmentScreen, LastOfItsCategoryHasNoContinueAndSeeAllReturnsToTheList) {
    start("assessments", listOf783());
    auto list = container->listen(assessmentsProvider, [](const auto&, const auto&) {});
    nav.push(*makeRoute(QStringLiteral("splash-page"), {}));
    nav.push(*makeRoute(QStringLiteral("assessments"), {}));
    // 3 is the last entry of its category.
    server.getFixed("/api/v1/assessments/3", 200,
                    ordered_json{{"result", wireAssessment(3, false, "", server.baseUrl(), "Multiple Choice")}}.dump());
    open(3);
    auto* action = visibleItem(QStringLiteral("inputActionButton"));
    ASSERT_NE(action, nullptr);
    // The page has slid in (under load that takes longer than its 250 ms).
    ASSERT_TRUE(waitUntil([&] {
        auto* page = f.find(QStringLiteral("route-assessment"));
        return page && page->x() == 0;
    }));
    f.settle();
    f.tap(visibleItem(QStringLiteral("choice2")));
    ASSERT_TRUE(waitUntil([&] { return action->isEnabled(); }));
    f.tap(action);
    settleRoutes({"splash-page", "assessments", "assessment", "assessment-complete"});
    EXPECT_EQ(submissions(),
              std::vector<std::string>{R"([{"user_id":"user-1","assessment_values":{"3":"3"}}])"});
    f.settle(std::chrono::milliseconds(300));
    EXPECT_FALSE(f.find(QStringLiteral("assessmentCompleteNext"))->isVisible());
    auto* seeAll = visibleItem(QStringLiteral("assessmentSeeAll"));
    ASSERT_NE(seeAll, nullptr);
    f.tap(seeAll);
    EXPECT_TRUE(waitUntil([&] { return routes() == QStringList({"splash-page", "assessments"}); }))
        << routes().join(',').toStdString();
}

TEST_F(SingleAssessmentScreen, AnIdThatNeedsAll64BitsReachesTheBackendUnchanged) {
    // 2^53 + 1: beyond 32 bits, and beyond what a JavaScript number holds exactly.
    const std::int64_t id = 9007199254740993;
    server.getFixed("/api/v1/assessments/9007199254740993", 200,
                    ordered_json{{"result", wireAssessment(id, false, "", server.baseUrl(), "Multiple Choice")}}.dump());
    start("assessments");
    open(id);
    auto* action = visibleItem(QStringLiteral("inputActionButton"));
    ASSERT_NE(action, nullptr);
    f.settle();
    f.tap(visibleItem(QStringLiteral("choice1")));
    ASSERT_TRUE(waitUntil([&] { return action->isEnabled(); }));
    f.tap(action);
    settleRoutes({"assessment", "assessment-complete"});
    EXPECT_EQ(submissions(),
              std::vector<std::string>{
                  R"([{"user_id":"user-1","assessment_values":{"9007199254740993":"2"}}])"});
    int fetches = 0;
    for (const auto& r : server.requests()) fetches += r.path == "/api/v1/assessments/9007199254740993";
    EXPECT_EQ(fetches, 1);
}

// The single assessment's screen models without a window: what each operation and listener
// does to the navigator's stack, the usage counters and the module's close routine.

#include "kivo_components/features/assessment/assessment_providers.h"
#include "kivo_components/features/assessment/assessment_screens.h"
#include "kivo_components/features/assessments/assessments_providers.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "platform/navigation/navigator.h"

#include "qt_test_helpers.h"
#include "test_server.h"
#include "support/module_keys_fixture.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kivo::components;
using kivo::api::Assessment;
using kivo::state::Container;
using kivo::test::waitUntil;

namespace {

// The defaults give a complete assessment with a video. Passing an empty `video` makes `hasVideo`
// false, and `bilateral` decides whether the form asks for one side or for both in turn.
Assessment assessment(std::int64_t id, bool bilateral, std::string video = "http://v/a.mp4") {
    Assessment a;
    a.id = id;
    a.label = "Hip reach";
    a.assessmentVideo = std::move(video);
    a.assessmentType = kivo::api::AssessmentType::dropdown;
    a.isBilateral = bilateral;
    a.cues = {"Stand tall", "Reach down"};
    return a;
}

// One category of single assessments 7, 8, 3, as the list screen holds it.
AssessmentCategories listOf783() {
    // The ids are deliberately out of numeric order, because "next" follows the position in the
    // list: 7 is followed by 8, and 3, the smallest, is the last and has no next.
    std::vector<kivo::assessments::AssessmentInfo> entries;
    for (std::int64_t id : {7, 8, 3})
        entries.push_back(kivo::assessments::AssessmentInfo{.id = id, .name = "A", .assessmentId = id});
    return {kivo::assessments::AssessmentCategory{.id = 1, .name = "Mobility", .assessmentInfos = entries}};
}

// Runs the models against a real navigator, a container with overridden providers and a local HTTP
// server. A test first calls `start`, then pushes the routes its screen would sit on, then binds a
// model; results are read from the stack, `closes`, the usage counters and the requests the server
// received.
class ScreenModels : public ::testing::Test {
protected:
    ScreenModels() {
        server.raw().set_keep_alive_max_count(1);
        // An empty body with status 200 is enough for a submission to count as success; the
        // completion dialog test relies on it.
        server.postFixed("/api/v1/assessment_values", 200, "");
        server.postFixed("/api/v1/events", 200, R"({"result":{}})");
    }

    // A module opened on `startingPage`, the list below (`routes`), with these assessments.
    void start(const std::string& startingPage, std::vector<Assessment> assessments,
               std::vector<kivo::state::Override> extra = {}) {
        // The keys carry the test server's address, so whatever is not overridden below is
        // requested from it.
        ModuleKeys keys = kivo::test::moduleKeys(server.baseUrl(), startingPage);
        std::vector<kivo::state::Override> overrides{
            moduleKeysManagerProvider.overrideWithState(keys),
            navigatorProvider.overrideWithValue(&nav),
            closeModuleProvider.overrideWithValue(CloseModule{[this] { ++closes; }}),
        };
        // Assessments given here are available at once, without a request. An id left out is
        // fetched from the server, which is how the page test gets its failing load for 9.
        for (const auto& a : assessments) overrides.push_back(getAssessmentProvider(a.id).overrideWithValue(a));
        for (auto& o : extra) overrides.push_back(std::move(o));
        // A second call in the same test destroys the earlier container, so models and listeners
        // bound to it must be released first. The navigator and `closes` are not reset and carry
        // over.
        c = std::make_unique<Container>(std::move(overrides));
    }

    template <class M>
    std::unique_ptr<M> model(std::int64_t id) {
        // The model borrows the container, so it must go before the fixture does; as a local of
        // the test it does. The id is passed as text, the form `parseId` reads.
        auto m = std::make_unique<M>();
        m->setAssessmentId(QString::number(id));
        m->setContainer(c.get());
        return m;
    }

    QStringList routes() const { return nav.routeNames(); }
    bool routesBecome(const QStringList& expected) {
        // Compares the whole stack, bottom first, so an extra or missing page fails too. On a
        // timeout the actual stack is reported, since the caller's assertion would only show
        // false.
        const bool ok = waitUntil([&] { return routes() == expected; });
        if (!ok) ADD_FAILURE() << routes().join(',').toStdString();
        return ok;
    }
    // Posts a usage event after whatever the test did and waits for it at the server: a
    // request that the test's action would have sent is on its way before this one.
    void waitForALaterRequest() {
        // No test here raises the workout counter in any other way, so "workout_started" in a body
        // can only come from this call.
        c->read(usageDataManagerProvider.notifier()).incrementWorkoutsStarted();
        ASSERT_TRUE(waitUntil([&] {
            for (const auto& r : server.requests())
                if (r.body.find("\"workout_started\"") != std::string::npos) return true;
            return false;
        }));
    }
    int submissions() const {
        int n = 0;
        // Each comparison adds 0 or 1. Requests are counted as they arrived, whatever was
        // answered.
        for (const auto& r : server.requests()) n += r.method == "POST" && r.path == "/api/v1/assessment_values";
        return n;
    }

    kivo::test::TestServer server;
    kivo::platform::Navigator nav;
    int closes = 0;
    // Declared last so that it is destroyed first: its overrides point to `nav` and to this
    // fixture, and its keys name the server.
    std::unique_ptr<Container> c;
};

}  // namespace

TEST_F(ScreenModels, ContentConfirmsBothSidesAndOpensTheCompletionDialogOnce) {
    start("assessments", {assessment(7, true)});
    nav.push(assessmentRoute(7));
    auto content = model<AssessmentContentModel>(7);
    EXPECT_EQ(content->view().actionText, "Confirm Side");
    EXPECT_FALSE(content->view().isValid);
    content->act();  // nothing chosen: nothing happens
    content->addAnswer(QStringLiteral("2"));
    EXPECT_TRUE(content->view().isValid);
    // For a bilateral assessment the first valid confirmation only moves the form to the other
    // side; the label and the identity change, and nothing is sent until that side is confirmed
    // too.
    content->act();
    EXPECT_EQ(content->view().actionText, "Confirm Values");
    EXPECT_EQ(content->view().identity, "assesment-right");
    content->addAnswer(QStringLiteral("4"));
    content->act();
    ASSERT_TRUE(routesBecome({"assessment", "assessment-complete"}));
    EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("assessmentId")).toLongLong(), 7);
    EXPECT_EQ(content->view().status, FormSubmissionStatus::success);
    // Both sides travel in one request, so two confirmations still give a count of 1.
    EXPECT_EQ(submissions(), 1);
    content->act();  // already submitted: no second request, no second dialog
    waitForALaterRequest();
    EXPECT_EQ(routes(), (QStringList{"assessment", "assessment-complete"}));
    EXPECT_EQ(submissions(), 1);
}

TEST_F(ScreenModels, ContentWithACustomActionHandsOverTheValuesAndOpensNothing) {
    start("relief", {assessment(10, true)});
    nav.push(assessmentRoute(10));
    auto content = model<AssessmentContentModel>(10);
    content->setHasCustomAction(true);
    QSignalSpy handed(content.get(), &AssessmentContentModel::customActionRequested);
    content->addAnswer(QStringLiteral("2"));
    // One confirmation is enough here even though the assessment is bilateral: the custom action
    // takes the place of both the change of side and the submission.
    content->act();
    ASSERT_EQ(handed.count(), 1);
    // The answer is paired with the assessment's id as text: id 10 with choice 2 gives "10" and
    // "2".
    EXPECT_EQ(handed.at(0).at(0).value<AssessmentAnswers>().values, (kivo::platform::ordered_json{{"10", "2"}}));
    EXPECT_EQ(routes(), QStringList{"assessment"});
    EXPECT_EQ(submissions(), 0);
}

TEST_F(ScreenModels, InformationSheetOpensAfterTheFirstFrameOnlyWithAVideo) {
    start("assessments", {assessment(7, false), assessment(8, false, "")});
    nav.push(assessmentRoute(7));
    auto withVideo = model<AssessmentContentModel>(7);
    // Nothing runs before the first frame; then one 700 ms shot.
    EXPECT_FALSE(withVideo->informationTimer().isActive());
    withVideo->firstFrameShown();
    EXPECT_TRUE(withVideo->informationTimer().isActive());
    EXPECT_TRUE(withVideo->informationTimer().isSingleShot());
    EXPECT_EQ(withVideo->informationTimer().intervalAsDuration(), std::chrono::milliseconds(700));
    EXPECT_EQ(routes(), QStringList{"assessment"});
    withVideo->firstFrameShown();  // later frames change nothing
    ASSERT_TRUE(routesBecome({"assessment", "assessment-info"}));
    EXPECT_FALSE(withVideo->informationTimer().isActive());
    EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("assessmentId")).toLongLong(), 7);

    // The sheet closes once, however many ways it is closed at once.
    auto info = model<AssessmentInfoModel>(7);
    EXPECT_EQ(info->view().videoUrl, "http://v/a.mp4");
    EXPECT_EQ(info->view().cues, (QStringList{"Stand tall", "Reach down"}));
    info->close();
    info->close();
    // The exact stack matters: a second pop would have taken the assessment away as well and left
    // it empty.
    ASSERT_TRUE(routesBecome({"assessment"}));

    auto withoutVideo = model<AssessmentContentModel>(8);
    EXPECT_FALSE(withoutVideo->view().hasVideo);
    withoutVideo->firstFrameShown();
    EXPECT_FALSE(withoutVideo->informationTimer().isActive());
    // Opens the sheet directly, without the timer, and works again after the timed showing has
    // been closed.
    withVideo->openInformation();  // the info button
    ASSERT_TRUE(routesBecome({"assessment", "assessment-info"}));
}

// The timed sheet belongs to its page: covered or left before the delay ends, it never opens.
// The later event to wait for is the sheet of the page opened next (its delay starts later).
TEST_F(ScreenModels, InformationSheetOfACoveredOrLeftPageNeverOpens) {
    start("assessments", {assessment(7, false), assessment(8, false)});
    struct Case {
        const char* name;
        bool leave;  // back, then the other assessment; else the other one covers it
        QStringList expected;
    };
    for (const Case& k : {Case{"covered", false, {"assessments", "assessment", "assessment", "assessment-info"}},
                          Case{"left", true, {"assessments", "assessment", "assessment-info"}}}) {
        SCOPED_TRACE(k.name);
        // Each case starts from the list alone, whatever the previous one left on the stack.
        nav.reset(assessmentsRoute());
        auto open = [&](std::int64_t id) {
            nav.push(assessmentRoute(id));
            // Read right after the push, while the new page is on top. Both pages are named
            // "assessment", so only this id tells the model which of them is its own.
            const quint64 page = nav.topRouteId();
            nav.entranceFinished(page);
            auto content = model<AssessmentContentModel>(id);
            content->setProperty("kivoRouteId", QVariant::fromValue(page));
            content->firstFrameShown();
            return content;
        };
        // Kept alive in both cases, even after its page is popped, so its running timer is not
        // stopped by destruction and the model itself has to hold the sheet back.
        auto first = open(7);
        if (k.leave) nav.pop();
        auto second = open(8);
        ASSERT_TRUE(waitUntil([&] { return nav.topRouteName() == "assessment-info"; }));
        EXPECT_EQ(nav.routeNames(), k.expected);
        // The names alone would not show whose sheet it is; the id proves that it belongs to the
        // second page and not to 7.
        EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("assessmentId")).toLongLong(), 8);
        if (!k.leave) {
            // Uncovered again, the page's info button still opens its sheet.
            nav.pop();
            // The first pop removes the sheet and the second removes assessment 8, which puts 7 on
            // top again.
            nav.pop();
            first->openInformation();
            EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("assessmentId")).toLongLong(), 7);
        }
    }
}

TEST_F(ScreenModels, CompletionContinueCountsAStartAndReplacesTheAssessment) {
    start("assessments", {assessment(7, false), assessment(8, false)},
          {assessmentsProvider.overrideWithValue(listOf783())});
    // The empty listener keeps the list's provider in use for the whole test, as an open list
    // screen would.
    auto list = c->listen(assessmentsProvider, [](const auto&, const auto&) {});
    nav.push(assessmentsRoute());
    nav.push(assessmentRoute(7));
    nav.push(assessmentCompleteRoute(7));
    auto complete = model<AssessmentCompleteModel>(7);
    ASSERT_TRUE(complete->view().showContinue());
    EXPECT_TRUE(complete->view().showSeeAll());
    EXPECT_FALSE(complete->view().showAllDone);
    complete->allDone();  // not offered here
    EXPECT_EQ(closes, 0);

    complete->continueToNext();
    // The dialog and assessment 7 both go and 8 is pushed, so three entries become two. The
    // remaining names would also fit a plain return to 7, hence the check of the id.
    ASSERT_TRUE(routesBecome({"assessments", "assessment"}));
    EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("assessmentId")).toLongLong(), 8);
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 1);
}

TEST_F(ScreenModels, CompletionSeeAllAndAllDone) {
    // The last of its category: no "Continue"; "See All Assessments" goes back to the list.
    start("assessments", {assessment(3, false)}, {assessmentsProvider.overrideWithValue(listOf783())});
    auto list = c->listen(assessmentsProvider, [](const auto&, const auto&) {});
    // A page below the list shows that "See All" stops at the list instead of unwinding to the
    // bottom of the stack.
    nav.push(namedRoute(QStringLiteral("splash-page")));
    nav.push(assessmentsRoute());
    nav.push(assessmentRoute(3));
    nav.push(assessmentCompleteRoute(3));
    auto complete = model<AssessmentCompleteModel>(3);
    EXPECT_FALSE(complete->view().showContinue());
    // Without a next assessment the call neither navigates nor counts a start.
    complete->continueToNext();
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 0);
    complete->seeAll();
    ASSERT_TRUE(routesBecome({"splash-page", "assessments"}));
    // The model and the listener use the container that the next `start` replaces, so both are
    // released before it.
    complete.reset();
    list.cancel();

    // Opened by the host on the assessment: "All Done" closes the module.
    start("assessment", {assessment(3, false)});
    auto opened = model<AssessmentCompleteModel>(3);
    EXPECT_TRUE(opened->view().showAllDone);
    EXPECT_FALSE(opened->view().showSeeAll());
    opened->allDone();
    EXPECT_EQ(closes, 1);
}

TEST_F(ScreenModels, PageShowsTheLoadAndCountsAStartOnlyWhenTheHostOpenedIt) {
    server.getFixed("/api/v1/assessments/9", 500, "down", "text/plain");
    start("assessment", {assessment(12, false)});
    // A start is counted when the keys name this assessment and their starting page is
    // "assessment". Assessment 9 below is bound under the same keys, but its id differs from 12,
    // so the count stays at 1.
    c->read(moduleKeysManagerProvider.notifier()).updateModuleKeys(
        ModuleKeysUpdate{.apiKey = "key", .userId = "user-1", .assessmentId = 12,
                         .startingPage = "assessment", .apiBaseUrl = server.baseUrl()});
    nav.push(assessmentRoute(12));
    auto page = model<AssessmentPageModel>(12);
    EXPECT_EQ(page->display(), kivo::state::AsyncDisplay::Data);
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 1);

    nav.push(assessmentRoute(9));
    auto failing = model<AssessmentPageModel>(9);
    // The request has only been started at this point; its 500 answer turns the display to Error
    // once the event loop runs.
    EXPECT_EQ(failing->display(), kivo::state::AsyncDisplay::Loading);
    EXPECT_TRUE(waitUntil([&] { return failing->display() == kivo::state::AsyncDisplay::Error; }));
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 1);
}

TEST_F(ScreenModels, ModelsWithoutAnIdOrContainerDoNothing) {
    start("assessments", {assessment(7, false)});
    AssessmentContentModel unbound;
    unbound.addAnswer(QStringLiteral("1"));
    unbound.act();
    unbound.openInformation();
    // The opposite half of the case above: a container but no id.
    AssessmentCompleteModel noId;
    noId.setContainer(c.get());
    noId.seeAll();
    noId.continueToNext();
    EXPECT_TRUE(routes().isEmpty());
    // This is 2^53 + 1, the first whole number a double cannot hold. Parsing by way of a double
    // would give 9007199254740992.
    EXPECT_EQ(kivo::state::parseId(QStringLiteral("9007199254740993")), 9007199254740993LL);
    // Trailing characters reject the whole text; the leading 7 is not used.
    EXPECT_EQ(kivo::state::parseId(QStringLiteral("7x")), std::nullopt);
    EXPECT_EQ(kivo::state::parseId(QString()), std::nullopt);
}

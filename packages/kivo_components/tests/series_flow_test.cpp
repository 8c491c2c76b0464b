// The series flow's screens in a real window (under xvfb-run -a) against a real server on
// 127.0.0.1, answered to the completion dialog, with screenshots in
// <build>/screenshots/series-*.png. The run's holders are tested without a window
// (tests_nowindow/series_run_test.cpp).
#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/features/assessment_series/assessment_series.h"
#include "kivo_components/features/assessments/assessments_providers.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/services/assessments_repository_provider.h"
#include "platform/media/media_backend.h"
#include "support/assessment_series_backend.h"
#include "support/quick_fixture.h"

#include "kivo_api/kivo_api.h"
#include "state/qml_bridge.h"

#include "qt_test_helpers.h"
#include "test_server.h"
#include "wire_json.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

using namespace kivo::components;
using kivo::api::ordered_json;
using kivo::state::Container;
using kivo::test::QuickFixture;
using kivo::test::waitUntil;
using namespace kivo::test::series;
using namespace std::chrono_literals;

namespace {

const QString kBackend = kivo::platform::selectMediaBackend();

// ---- the screens -----------------------------------------------------------------------------

class SeriesScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cacheDir.isValid());
        c = backend.container({mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path()),
                               navigatorProvider.overrideWithValue(&nav),
                               closeModuleProvider.overrideWithValue(CloseModule{[this] { ++closes; }})});
        kivo::state::setContextContainer(f.engine().rootContext(), c.get());
    }

    // The list, then the series on top of it (as a tap on its entry opens it).
    void openSeries(std::int64_t serie) {
        nav.push(assessmentsRoute());
        ASSERT_TRUE(f.loadQml("import QtQuick\nimport Kivo\nNavigatorView { navigator: KivoShell.navigator }"))
            << f.errors().toStdString();
        ASSERT_TRUE(waitUntil([this] { return visible("assessmentsContentList"); }));
        nav.push(assessmentSeriesRoute(serie));
        ASSERT_TRUE(waitUntil([this] { return visible("assessmentSeriesPage"); }));
        ASSERT_TRUE(f.waitForEntrances());  // the page has slid in
    }

    bool visible(const QString& name) {
        QQuickItem* i = f.find(name);
        return i && i->isVisible();
    }
    // The leave dialog has faded in (it fades slower under the sanitizers than any fixed wait).
    bool dialogShown() {
        QQuickItem* card = f.find("kivoDialogCard");
        for (QQuickItem* i = card; i; i = i->parentItem())
            if (!i->isVisible() || i->opacity() < 1) return false;
        return card != nullptr;
    }
    QString text(const QString& name) {
        QQuickItem* i = f.find(name);
        return i ? i->property("text").toString() : QStringLiteral("<none>");
    }
    QQuickItem* inRoute(const QString& route, const QString& name) {
        QQuickItem* r = f.find("route-" + route);
        return r ? findIn(r, name) : nullptr;
    }
    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* hit = findIn(child, name)) return hit;
        return nullptr;
    }
    QString title() {
        QQuickItem* t = inRoute("assessment-series", "seriesQuestionTitle");
        return t ? t->property("text").toString() : QString();
    }
    bool actionEnabled() {
        QQuickItem* b = inRoute("assessment-series", "inputActionButton");
        return b && b->isVisible() && b->isEnabled();
    }
    // Waits for the control (the next question slides in slower under load than any fixed wait).
    QQuickItem* steady(const QString& name) {
        QQuickItem* i = nullptr;
        waitUntil([&] {
            i = inRoute("assessment-series", name);
            return i && i->isVisible() && i->isEnabled();
        }, 5s);
        if (i) f.waitSteady(i);
        return i;
    }
    void press(const QString& name) {
        QQuickItem* i = steady(name);
        ASSERT_TRUE(i) << name.toStdString();
        // A finger's tap: down for a moment, then up.
        f.waitForEntrances();
        const QPoint p = f.centreOf(i).toPoint();
        QTest::mousePress(&f.view(), Qt::LeftButton, Qt::NoModifier, p);
        f.settle(150ms);
        QTest::mouseRelease(&f.view(), Qt::LeftButton, Qt::NoModifier, p);
        f.settle(250ms);
    }
    void slideTo(double v) {
        QQuickItem* control = steady("customSliderControl");
        ASSERT_TRUE(control);
        f.waitForEntrances();
        const double lp = control->property("leftPadding").toDouble();
        const double aw = control->property("availableWidth").toDouble();
        const double lo = control->property("from").toDouble(), hi = control->property("to").toDouble();
        const QPoint p = control->mapToScene(QPointF(lp + (v - lo) / (hi - lo) * aw, control->height() / 2)).toPoint();
        QTest::mousePress(&f.view(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(&f.view(), Qt::LeftButton, Qt::NoModifier, p, 20);
        f.settle(150ms);
    }
    AssessmentSeriesState run() { return c->read(assessmentSeriesProvider(kSerie)); }

    Backend backend;
    QTemporaryDir cacheDir;
    kivo::platform::Navigator nav;
    std::unique_ptr<Container> c;
    int closes = 0;
    QuickFixture f;
};

TEST_F(SeriesScreen, ThreeQuestionsAnsweredToTheCompletionDialogAndBackToTheList) {
    backend.script({200}, 600ms);
    openSeries(kSerie);
    EXPECT_EQ(title(), "QUESTION 1/3");
    EXPECT_EQ(text("seriesQuestion"), "Deep Squat");
    EXPECT_FALSE(actionEnabled());
    EXPECT_EQ(inRoute("assessment-series", "inputActionButton")->property("text").toString(), "Continue");
    f.grab("series-1-unanswered");

    press("choice0");  // multiple choice: "Full depth"
    EXPECT_EQ(run().currentAnswerQuestion, "3");
    EXPECT_TRUE(actionEnabled());
    f.settle(400ms);
    f.grab("series-1-answered");
    press("inputActionButton");
    EXPECT_EQ(title(), "QUESTION 2/3");
    EXPECT_FALSE(actionEnabled());

    slideTo(3);  // the discrete slider, one answer although the test is two-sided
    EXPECT_EQ(run().currentAnswerQuestion, "c");
    EXPECT_TRUE(actionEnabled());
    f.settle(400ms);
    f.grab("series-2-answered");

    // Back to 1: its answer is shown again (multiple choice restores it) and 2's is gone.
    press("seriesBackButton");
    EXPECT_EQ(title(), "QUESTION 1/3");
    EXPECT_TRUE(actionEnabled());
    QQuickItem* choices = inRoute("assessment-series", "multipleChoiceValues");
    ASSERT_TRUE(choices);
    EXPECT_EQ(choices->property("currentValue").toString(), "3");
    EXPECT_EQ(run().answers, (std::map<std::string, std::string>{{"11", "3"}}));
    press("inputActionButton");
    EXPECT_EQ(title(), "QUESTION 2/3");
    EXPECT_FALSE(actionEnabled());
    // A fresh slider: back at the first value.
    EXPECT_EQ(inRoute("assessment-series", "discreteSliderValues")->property("currentSliderValue").toDouble(), 1);
    slideTo(5);
    press("inputActionButton");

    EXPECT_EQ(title(), "QUESTION 3/3");
    EXPECT_EQ(inRoute("assessment-series", "inputActionButton")->property("text").toString(), "Complete");
    press("expansionPanelHeader0");
    f.settle(300ms);
    EXPECT_EQ(run().currentAnswerQuestion, "good");
    f.grab("series-3-answered");

    press("inputActionButton");
    // The spinner while the one request runs.
    EXPECT_TRUE(inRoute("assessment-series", "inputSpinner")->isVisible());
    EXPECT_FALSE(inRoute("assessment-series", "inputActionButton")->isVisible());
    f.grab("series-3-submitting");

    ASSERT_TRUE(waitUntil([this] { return nav.routeNames().size() == 3; }, 10s));
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment-series", "assessment-series-complete"}));
    EXPECT_EQ(backend.submissions(),
              std::vector<std::string>{R"([{"user_id":"user-1","assessment_values":{"11":"3","12":"e","13":"good"}}])"});
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 1);
    f.settle(400ms);
    EXPECT_EQ(text("seriesCompleteName"), "LOWER BODY");
    EXPECT_EQ(text("seriesCompleteTitle"), "Complete");
    // The list behind refreshed: the series is complete now.
    ASSERT_TRUE(waitUntil([this] { return text("assessmentCounter").startsWith("1/"); }, 10s))
        << text("assessmentCounter").toStdString();
    f.grab("series-complete");

    f.tap(f.find("seriesSeeAll"));
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames() == QStringList{"assessments"}; }));
    EXPECT_EQ(closes, 0);
}

// Back and forth: what a control shows is the answer the run keeps, so "Continue" and the
// control always agree.
TEST_F(SeriesScreen, BackAndForthShowsTheKeptAnswerInEveryControl) {
    openSeries(kSerie);
    press("choice1");  // "Half way"
    press("inputActionButton");
    slideTo(3);
    EXPECT_EQ(run().currentAnswerQuestion, "c");
    press("inputActionButton");
    EXPECT_EQ(title(), "QUESTION 3/3");
    press("expansionPanelHeader1");  // "Rounded"
    f.settle(300ms);
    EXPECT_EQ(run().currentAnswerQuestion, "poor");

    // Back from an answered question 3 drops its answer; question 2 shows its own.
    press("seriesBackButton");
    EXPECT_EQ(title(), "QUESTION 2/3");
    EXPECT_EQ(run().currentAnswerQuestion, "c");
    EXPECT_TRUE(actionEnabled());
    QQuickItem* slider = inRoute("assessment-series", "discreteSliderValues");
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->property("currentSliderValue").toDouble(), 3);
    EXPECT_EQ(text("discreteSliderDescription"), "6 cm");
    f.grab("series-back-2-kept");

    // Forward to the unanswered 3 and back again: 2 still shows "c"; 3 shows nothing.
    press("inputActionButton");
    EXPECT_EQ(title(), "QUESTION 3/3");
    EXPECT_FALSE(actionEnabled());
    EXPECT_EQ(inRoute("assessment-series", "dropDownValues")->property("selectedValue").toString(), "");
    press("seriesBackButton");
    EXPECT_EQ(inRoute("assessment-series", "discreteSliderValues")->property("currentSliderValue").toDouble(), 3);

    // Back to 1 drops 2's answer; 1 shows its choice; forward, 2 starts afresh.
    press("seriesBackButton");
    EXPECT_EQ(title(), "QUESTION 1/3");
    EXPECT_TRUE(actionEnabled());
    EXPECT_EQ(inRoute("assessment-series", "multipleChoiceValues")->property("currentValue").toString(), "2");
    press("inputActionButton");
    EXPECT_FALSE(actionEnabled());
    EXPECT_EQ(inRoute("assessment-series", "discreteSliderValues")->property("currentSliderValue").toDouble(), 1);
}

TEST_F(SeriesScreen, BackOnTheFirstQuestionClosesAndTheLeaveDialogAsksFirst) {
    openSeries(kSerie);
    press("seriesCloseButton");
    ASSERT_TRUE(waitUntil([this] { return dialogShown(); }));
    EXPECT_EQ(text("alertTitle"), "Leave without finishing?");
    EXPECT_EQ(text("alertContent"), "If you leave now, your responses won't be saved.");
    f.grab("series-leave-dialog");
    f.tap(f.find("alertConfirm"));  // "Stay and Finish"
    ASSERT_TRUE(waitUntil([this] { return !visible("kivoDialogCard"); }));
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment-series"}));

    press("seriesCloseButton");
    ASSERT_TRUE(waitUntil([this] { return dialogShown(); }));
    f.tap(f.find("alertCancel"));  // "Leave Anyway"
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames() == QStringList{"assessments"}; }));
    // The run is discarded with the screen.
    ASSERT_TRUE(waitUntil([this] { return !c->exists(assessmentSeriesProvider(kSerie)); }));

    nav.push(assessmentSeriesRoute(kSerie));
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames().size() == 2; }));
    ASSERT_TRUE(waitUntil([this] { return !title().isEmpty(); }));
    press("seriesBackButton");  // question 1: closes at once
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames() == QStringList{"assessments"}; }));
    EXPECT_TRUE(backend.submissions().empty());
}

TEST_F(SeriesScreen, ASeriesWithoutQuestionsSaysSoAndGoesBack) {
    openSeries(kEmptySerie);
    EXPECT_TRUE(inRoute("assessment-series", "seriesEmpty")->isVisible());
    EXPECT_FALSE(inRoute("assessment-series", "seriesInputContent")->isVisible());
    f.grab("series-empty");
    press("seriesEmptyBack");
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames() == QStringList{"assessments"}; }));
}

TEST_F(SeriesScreen, LeavingWhileSubmittingDoesNotCrashAndTheListStillRefreshes) {
    backend.script({200}, 3000ms);
    openSeries(kSerie);
    press("choice1");
    press("inputActionButton");
    slideTo(2);
    press("inputActionButton");
    press("expansionPanelHeader1");
    f.settle(300ms);
    const int fetchesBefore = backend.catalogueFetches();
    press("inputActionButton");
    ASSERT_TRUE(inRoute("assessment-series", "inputSpinner")->isVisible());
    press("seriesCloseButton");
    ASSERT_TRUE(waitUntil([this] { return dialogShown(); }));
    f.tap(f.find("alertCancel"));
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames() == QStringList{"assessments"}; }));
    ASSERT_TRUE(waitUntil([this] { return c->read(usageDataManagerProvider).assessmentsSubmitted == 1; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return backend.catalogueFetches() > fetchesBefore; }, 10s));
    // The list's refresh follows the submission's end: no dialog came for a screen that went.
    ASSERT_TRUE(waitUntil([this] { return text("assessmentCounter").startsWith("1/"); }, 10s));
    EXPECT_EQ(nav.routeNames(), QStringList{"assessments"});
    EXPECT_EQ(backend.submissions(),
              std::vector<std::string>{R"([{"user_id":"user-1","assessment_values":{"11":"2","12":"b","13":"poor"}}])"});
}

}  // namespace

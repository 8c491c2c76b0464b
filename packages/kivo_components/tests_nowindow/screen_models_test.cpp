// The list's, the series' and the answer controls' screen models without a window: taps,
// transitions (the navigator's stack), what the views say, and what the controls report.

#include "kivo_components/features/assessment_inputs/answer_controls.h"
#include "kivo_components/features/assessment_series/assessment_series.h"
#include "kivo_components/features/assessment_series/series_screens.h"
#include "kivo_components/features/assessments/assessments_screens.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "platform/navigation/navigator.h"

#include "qt_test_helpers.h"
#include "test_server.h"
#include "support/module_keys_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kivo::components;
using kivo::api::Assessment;
using kivo::assessments::AssessmentCategory;
using kivo::assessments::AssessmentInfo;
namespace AsyncDisplay = kivo::state::AsyncDisplay;
using kivo::state::Container;
using kivo::test::waitUntil;

namespace {

// Multiple choice is set for each question, so the series tests differ only in id and label.
Assessment question(std::int64_t id, std::string label) {
    Assessment a;
    a.id = id;
    a.label = std::move(label);
    a.assessmentType = kivo::api::AssessmentType::multipleChoice;
    return a;
}

// A single assessment 12, a series 101 of two questions, an entry that leads nowhere.
AssessmentCategories catalogue() {
    return {AssessmentCategory{
        .id = 1,
        .name = "Mobility",
        .assessmentInfos = {
            AssessmentInfo{.id = 12, .name = "Lunge", .assessmentId = 12},
            AssessmentInfo{.id = 101, .name = "Lower body", .thumbnailUrl = "http://i/s.png", .serieId = 101,
                           .assessments = {question(11, "Deep squat"), question(13, "Lunge")}},
            AssessmentInfo{.id = 9, .name = "Nowhere"},
        }}};
}

// Gives each test a fresh server, navigator and container. The screen models read the catalogue
// and push routes through the container, and the tests then look at the navigator's stack and the
// usage counts.
class Models : public ::testing::Test {
protected:
    Models() {
        server.raw().set_keep_alive_max_count(1);
        // Both posts need an answer: the series reaches Success only after its answers are taken,
        // and usage events go to the same server.
        server.postFixed("/api/v1/assessment_values", 200, "");
        server.postFixed("/api/v1/events", 200, R"({"result":{}})");
        ModuleKeys keys = kivo::test::moduleKeys(server.baseUrl(), "assessments");
        // The navigator is handed over as a plain pointer, so the fixture keeps owning it. The
        // catalogue is set as a ready value, so the list has data at once and no test waits for a
        // fetch.
        c = std::make_unique<Container>(std::vector<kivo::state::Override>{
            moduleKeysManagerProvider.overrideWithState(keys), navigatorProvider.overrideWithValue(&nav),
            assessmentsProvider.overrideWithValue(catalogue())});
        nav.push(assessmentsRoute());
    }

    // Makes a model the way QML would and then connects it to the container, from which it gets
    // its data.
    template <class M>
    std::unique_ptr<M> model() {
        auto m = std::make_unique<M>();
        m->setContainer(c.get());
        return m;
    }
    // The id goes in before the container, so the model already knows its series when it first
    // reads from there.
    template <class M>
    std::unique_ptr<M> series(std::int64_t id) {
        auto m = std::make_unique<M>();
        m->setSerieId(QString::number(id));
        m->setContainer(c.get());
        return m;
    }
    // Waits for the stack, because a popped page can stay on it until its leaving is done. On a
    // timeout it reports the stack that was found, which the plain assertion would not show.
    bool routesBecome(const QStringList& expected) {
        const bool ok = waitUntil([&] { return nav.routeNames() == expected; });
        if (!ok) ADD_FAILURE() << nav.routeNames().join(',').toStdString();
        return ok;
    }

    // Members are destroyed from the last to the first: the container goes while the navigator it
    // points to and the server are still there.
    kivo::test::TestServer server;
    kivo::platform::Navigator nav;
    std::unique_ptr<Container> c;
};

}  // namespace

// The rows are 0 the heading, 1 the single assessment 12, 2 the series 101 and 3 the entry with
// neither id. The counter's 3 leaves the heading out.
TEST_F(Models, ListRowsCounterAndTaps) {
    auto list = model<AssessmentsPageModel>();
    EXPECT_EQ(list->display(), AsyncDisplay::Data);
    ASSERT_EQ(list->rows()->count(), 4);  // the heading and three entries
    EXPECT_EQ(list->view().counterText, "0/3 complete");

    list->open(0);  // the heading: nothing
    list->open(3);  // neither id: counted, nothing opens
    // The count goes up with the tap on an entry, before it is known whether a page opens.
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 1);
    EXPECT_EQ(nav.routeNames(), QStringList{"assessments"});
    list->open(2);
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment-series"}));
    EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("serieId")).toLongLong(), 101);
    nav.pop();
    // The next tap must start from the bare list, or the stack compared below would still hold the
    // series page.
    ASSERT_TRUE(routesBecome({"assessments"}));
    list->open(1);
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment"}));
    // Three entries were tapped, rows 3, 2 and 1; the heading did not count.
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 3);
    list->open(7);  // no such row
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 3);
}

// Three taps queued behind a stall: the first opens its page, the others come from a covered
// page (or one still being pushed) and neither count nor open.
TEST_F(Models, TapsFromACoveredOrEnteringPageDoNothing) {
    auto list = model<AssessmentsPageModel>();
    const quint64 listRoute = nav.topRouteId();
    // This property ties the model to its page. Without it, as in the test above, taps act even
    // though the list's entrance was never reported as finished.
    list->setProperty("kivoRouteId", QVariant::fromValue(listRoute));
    EXPECT_EQ(routeIdOf(list.get()), listRoute);

    list->open(1);  // the list itself is still entering
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 0);
    EXPECT_EQ(nav.routeNames(), QStringList{"assessments"});

    // Stands in for the view's report that the page has finished entering; from here on the list,
    // as the top page, accepts taps.
    nav.entranceFinished(listRoute);
    // All three come without a turn of the event loop between them. The first pushes the
    // assessment page and so covers the list, which is why the count stays at 1 and the series
    // does not open.
    list->open(1);
    list->open(1);
    list->open(2);
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment"}));
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 1);

    // Back on the list (the page above it has left), a tap acts again.
    nav.pop();
    ASSERT_TRUE(routesBecome({"assessments"}));
    list->open(2);
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment-series"}));
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 2);
}

// Goes through series 101 once: answer question 1, on to 2, back to 1, on again, answer 2,
// complete, and from the dialog to the list.
TEST_F(Models, SeriesBackLeaveAndTheCompletionDialog) {
    auto list = model<AssessmentsPageModel>();  // the list below keeps its data alive
    nav.push(assessmentSeriesRoute(101));
    auto page = series<AssessmentSeriesPageModel>(101);
    EXPECT_EQ(page->view().questionTitle, "QUESTION 1/2");
    EXPECT_EQ(page->view().question, "Deep squat");
    EXPECT_EQ(page->view().identity, "11");
    // No answer has been chosen yet, so the button can't be pressed.
    EXPECT_FALSE(page->view().actionEnabled);
    ASSERT_TRUE(page->assessment().present());
    EXPECT_EQ(page->assessment().get()->label, "Deep squat");

    page->addAnswer(QStringLiteral("a"));
    EXPECT_TRUE(page->view().actionEnabled);
    EXPECT_EQ(page->view().actionText, "Continue");
    page->pressAction();
    EXPECT_EQ(page->view().questionTitle, "QUESTION 2/2");
    EXPECT_EQ(page->view().actionText, "Complete");
    page->back();  // question 2: back a question, the screen stays
    EXPECT_EQ(page->view().questionTitle, "QUESTION 1/2");
    // Going back keeps the answer given before, so the button works again below without a new
    // choice.
    EXPECT_EQ(page->view().answer, "a");
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment-series"}));
    page->pressAction();
    page->addAnswer(QStringLiteral("b"));
    page->pressAction();  // "Complete": the dialog opens once the answers are taken
    // Read right after the press: sending has begun, but the server's answer can't have been
    // handled yet, so the dialog must not be open.
    EXPECT_EQ(page->view().status, FormStatus::InProgress);
    ASSERT_TRUE(routesBecome({"assessments", "assessment-series", "assessment-series-complete"}));
    EXPECT_EQ(page->view().status, FormStatus::Success);
    EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("serieId")).toLongLong(), 101);
    // Two answers were sent, but the series counts as one submission.
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 1);

    // The dialog's model finds the series by its id in the same catalogue and shows its name in
    // capitals, "Lower body" as "LOWER BODY".
    auto complete = series<AssessmentSeriesCompleteModel>(101);
    EXPECT_EQ(complete->view().title, "LOWER BODY");
    EXPECT_EQ(complete->view().imageUrl, "http://i/s.png");
    complete->seeAll();
    // With the list on the stack, the dialog and the series page both close and the list is kept.
    ASSERT_TRUE(routesBecome({"assessments"}));
}

TEST_F(Models, SeriesBackOnTheFirstQuestionAndLeaveCloseTheScreen) {
    auto list = model<AssessmentsPageModel>();
    nav.push(assessmentSeriesRoute(101));
    auto page = series<AssessmentSeriesPageModel>(101);
    // On the first question there is no earlier one to go to, so the same call that stepped back a
    // question above now closes the page.
    page->back();
    ASSERT_TRUE(routesBecome({"assessments"}));
    // The model keeps the series' run alive, so it must go before the check that the run is gone.
    page.reset();
    // The drop happens a little later, so the event loop needs a short turn; checked at once, the
    // provider could still exist.
    kivo::test::spin(std::chrono::milliseconds(20));  // the run goes with its screen
    EXPECT_FALSE(c->exists(assessmentSeriesProvider(101)));

    nav.push(assessmentSeriesRoute(101));
    page = series<AssessmentSeriesPageModel>(101);
    page->addAnswer(QStringLiteral("a"));
    page->pressAction();
    // Unlike back, leave closes the page from whichever question is shown.
    page->leave();  // "Leave Anyway" on question 2
    ASSERT_TRUE(routesBecome({"assessments"}));

    // Without the list below, "See All Assessments" closes the dialog and the series screen.
    nav.reset(namedRoute(QStringLiteral("directory")));
    nav.push(namedRoute(QStringLiteral("health-score")));
    // The catalogue has no series 5, so the page has nothing to show: it is marked empty and its
    // identity is an empty string, not the id.
    nav.push(assessmentSeriesRoute(5));
    nav.push(assessmentSeriesCompleteRoute(5));
    auto empty = series<AssessmentSeriesPageModel>(5);
    EXPECT_TRUE(empty->view().isEmpty);
    EXPECT_EQ(empty->view().identity, "");
    auto complete = series<AssessmentSeriesCompleteModel>(5);
    complete->seeAll();
    // Both series routes are gone in the same call, with no wait, and what lay below them is left
    // as it was.
    EXPECT_EQ(nav.routeNames(), (QStringList{"directory", "health-score"}));
}

// A record of that id and type, as the screen models hand it to the answer screen.
AssessmentRecord recordOf(std::int64_t id, kivo::api::AssessmentType type = kivo::api::AssessmentType::dropdown) {
    Assessment a;
    a.id = id;
    a.assessmentType = type;
    return AssessmentRecord(a);
}

// The type names are matched exactly: "multipleChoice" gives a control, while the spaced "Multiple
// Choice" and the empty string give none. The enum types lead to the same four controls.
TEST(AnswerControls, ControlByTypeAndWhenItIsMadeAfresh) {
    const struct {
        const char* type;
        AnswerControl::Value control;
    } types[] = {{"dropdown", AnswerControl::DropDown},
                 {"videoSlider", AnswerControl::VideoSlider},
                 {"multipleChoice", AnswerControl::MultipleChoice},
                 {"discreteSlider", AnswerControl::DiscreteSlider},
                 {"Multiple Choice", AnswerControl::None},
                 {"", AnswerControl::None}};
    for (const auto& t : types) EXPECT_EQ(answerControlOf(QString::fromLatin1(t.type)), t.control) << t.type;
    using kivo::api::AssessmentType;
    for (const auto& [type, control] : {std::pair{AssessmentType::dropdown, AnswerControl::DropDown},
                                        std::pair{AssessmentType::videoSlider, AnswerControl::VideoSlider},
                                        std::pair{AssessmentType::multipleChoice, AnswerControl::MultipleChoice},
                                        std::pair{AssessmentType::discreteSlider, AnswerControl::DiscreteSlider}})
        EXPECT_EQ(answerControlOf(recordOf(1, type)), control) << int(type);
    // A record that holds no assessment has no type to go by, so it must not fall back to a
    // control.
    EXPECT_EQ(answerControlOf(AssessmentRecord()), AnswerControl::None);

    // What was last shown, once with its record and once still waiting for it, both under identity
    // "a". The last argument of needsNewControl says whether the record has changed.
    const AnswerControlShown loaded{.identity = "a", .assessment = recordOf(1)};
    const AnswerControlShown loading{.identity = "a"};
    EXPECT_TRUE(needsNewControl(std::nullopt, "a", false));
    EXPECT_FALSE(needsNewControl(loaded, "a", false));
    EXPECT_TRUE(needsNewControl(loaded, "b", false));
    EXPECT_FALSE(needsNewControl(loaded, "a", true));  // a new record, same identity: kept
    EXPECT_TRUE(needsNewControl(loading, "a", true));  // the first record for it
}

// A snapshot taken after each setter would for a moment pair question 13 with the control of
// question 11. The model waits for the event loop and then publishes everything together.
TEST(AnswerControls, TheSnapshotWaitsUntilTheChangeHasSettled) {
    AssessmentInputModel input;
    input.setIdentity(QStringLiteral("11"));
    input.setAssessment(recordOf(11, kivo::api::AssessmentType::dropdown));
    // Before this call QML may still be setting properties. It takes the first snapshot at once,
    // so the control is there without a turn of the event loop.
    input.componentComplete();
    ASSERT_TRUE(input.hasShown());
    EXPECT_EQ(input.shown().control, AnswerControl::DropDown);
    // Made after the first snapshot, so it counts only the change of question.
    QSignalSpy shown(&input, &AssessmentInputModel::shownChanged);
    // The next question arrives one binding at a time.
    input.setIdentity(QStringLiteral("13"));
    input.setAssessment(recordOf(13, kivo::api::AssessmentType::discreteSlider));
    input.setSelectedValue(QStringLiteral("2"));
    EXPECT_EQ(shown.count(), 0);
    // Three setters lead to one signal, which can only come once the event loop runs.
    ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }));
    EXPECT_EQ(input.shown().identity, "13");
    EXPECT_EQ(input.shown().control, AnswerControl::DiscreteSlider);
    EXPECT_EQ(input.shown().selectedValue, "2");

    // The spinner and the button follow the status without waiting for a new snapshot.
    input.setStatus(FormStatus::InProgress);
    EXPECT_TRUE(input.showSpinner());
    EXPECT_FALSE(input.showButton());
    input.setStatus(FormStatus::Failure);
    // The button needs something to do as well as a status that is not in progress; after a
    // failure it comes back so the user can try again.
    input.setHasAction(true);
    EXPECT_TRUE(input.showButton());
}

// Back in a series the kept answer comes in as the control's starting value: every control
// shows it (whatever order QML sets its properties in) and reports nothing for it.
TEST(AnswerControls, EachControlShowsTheStoredAnswerItIsGiven) {
    const AnswerValues values{{{.id = 1, .description = "One", .value = "v1"},
                               {.id = 2, .description = "Two", .value = "v2"},
                               {.id = 3, .description = "Three", .value = "v3"}}};
    // QML gives no fixed order for a component's bindings. With the stored answer first, the
    // control has to remember "v2" until there are values to look it up in.
    for (bool valuesFirst : {true, false}) {
        SCOPED_TRACE(valuesFirst ? "values first" : "stored answer first");
        DiscreteSliderModel slider;
        DropDownModel drop;
        QSignalSpy sliderReports(&slider, &DiscreteSliderModel::answerReported);
        QSignalSpy dropReports(&drop, &DropDownModel::answerReported);
        if (valuesFirst) {
            slider.setValues(values);
            drop.setValues(values);
        }
        slider.setInitialValue(QStringLiteral("v2"));
        drop.setInitialValue(QStringLiteral("v3"));
        if (!valuesFirst) {
            slider.setValues(values);
            drop.setValues(values);
        }
        // Positions count from 0: "v2" is the second value, so 1, and "v3" is the third, so 2.
        EXPECT_EQ(slider.position(), 1);
        EXPECT_EQ(slider.description(), "Two");
        EXPECT_EQ(drop.selectedIndex(), 2);
        EXPECT_EQ(drop.selectedValue(), "v3");
        // A report here would send the stored answer back as if the user had just given it.
        EXPECT_EQ(sliderReports.count(), 0);
        EXPECT_EQ(dropReports.count(), 0);
    }
    // A stored answer that names no value shows the default.
    DiscreteSliderModel slider;
    slider.setValues(values);
    slider.setInitialValue(QStringLiteral("v9"));
    // The slider has to stand somewhere, so its default is the first value; the drop-down can show
    // no selection, which is -1.
    EXPECT_EQ(slider.position(), 0);
    DropDownModel drop;
    drop.setValues(values);
    drop.setInitialValue(QStringLiteral(""));
    EXPECT_EQ(drop.selectedIndex(), -1);
}

TEST(AnswerControls, WhatEachControlReports) {
    const AnswerValues values{{{.id = 1, .description = "One", .value = "v1", .assessmentValueImage = "i1"},
                               {.id = 2, .description = "Two", .value = "v2", .assessmentValueImage = "i2"},
                               {.id = 3, .description = "Three", .value = "v3", .assessmentValueImage = "i3"}}};

    DiscreteSliderModel slider;
    QSignalSpy sliderReports(&slider, &DiscreteSliderModel::answerReported);
    slider.setValues(values);
    EXPECT_EQ(slider.position(), 0);  // shows the first value, reports nothing yet
    EXPECT_EQ(slider.description(), "One");
    EXPECT_EQ(sliderReports.count(), 0);
    // The released position counts from 1 and need not be whole: 3.4 lands on the third value,
    // "v3", while 0.5 below lies before the first.
    slider.release(3.4);
    EXPECT_EQ(slider.imageUrl(), "i3");
    ASSERT_EQ(sliderReports.count(), 1);
    EXPECT_EQ(sliderReports.at(0).at(0).toString(), "v3");
    slider.release(0.5);  // names no value: nothing reported
    EXPECT_EQ(sliderReports.count(), 1);

    DropDownModel drop;
    QSignalSpy dropReports(&drop, &DropDownModel::answerReported);
    drop.setValues(values);
    EXPECT_EQ(drop.selectedIndex(), -1);
    // Opening a panel is the choice: it selects the value and reports it, here "v2". Opening panel
    // 2 later makes the second report, "v3".
    drop.panelToggled(1, true);
    drop.panelToggled(1, false);  // closing keeps the selection, reports nothing
    EXPECT_EQ(drop.selectedIndex(), 1);
    EXPECT_EQ(drop.selectedValue(), "v2");
    drop.panelToggled(2, true);
    ASSERT_EQ(dropReports.count(), 2);
    EXPECT_EQ(dropReports.at(1).at(0).toString(), "v3");

    // The stored answer is set before componentComplete, as QML does it, and must show as the
    // selection without being taken for a choice.
    MultipleChoiceModel choice;
    QSignalSpy choiceReports(&choice, &MultipleChoiceModel::answerReported);
    choice.setValues(values);
    choice.setInitialValue(QStringLiteral("v2"));
    choice.componentComplete();
    EXPECT_EQ(choice.selectedIndex(), 1);  // shown, not reported
    EXPECT_EQ(choiceReports.count(), 0);
    choice.choose(0);
    EXPECT_EQ(choice.currentValue(), "v1");
    ASSERT_EQ(choiceReports.count(), 1);
    // There are only three values, so index 9 is ignored and the report count stays at 1.
    choice.choose(9);
    EXPECT_EQ(choiceReports.count(), 1);
}

// The run of AssessmentSeries without a window: forward, back and one submission as a table
// against a real server on 127.0.0.1, a second run, a missing series, and leaving while the
// submission runs.
#include "kivo_components/features/assessment_series/assessment_series.h"
#include "kivo_components/services/usage_data_manager.h"
#include "support/assessment_series_backend.h"

#include "qt_test_helpers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace kivo::components;
using kivo::state::Container;
using kivo::test::waitUntil;
using namespace kivo::test::series;
using namespace std::chrono_literals;

namespace {

// ---- the run, as a table ---------------------------------------------------------------------

struct Step {
    // Matched by run(): the text after "report " is the answer, and anything other than a report
    // or "action" has to be "back".
    std::string event;  // "report X", "action" (Continue / Complete), "back"
    // The question expected on show after the event, counted from 1. run() also expects the
    // current assessment to have id 10 + number, so question 2 is assessment 12.
    std::int64_t number;
    // Every answer held after the event, keyed by assessment id as text: {"11", "2"} is answer "2"
    // to question 1.
    std::map<std::string, std::string> answers;
    // The answer of the question on show; an empty string means it is unanswered.
    std::string answer;
    FormSubmissionStatus status = FormSubmissionStatus::initial;
    // The default fits questions 1 and 2 of 3. Rows that end on question 3 pass "Complete", and as
    // the fields are positional they must spell out the status before it.
    std::string actionText = "Continue";
};

// Plays the steps against the container's current run and compares the whole state after each one.
// Steps build on those before them, and a second call carries on where the first stopped. The
// caller keeps a listener on the provider meanwhile, because a run without one is disposed and
// starts over.
void run(Container& c, const std::vector<Step>& steps) {
    auto series = c.notifierHandle(assessmentSeriesProvider(kSerie).notifier());
    for (const auto& s : steps) {
        if (s.event.rfind("report ", 0) == 0) {
            // Skips the seven characters of "report ", so "report good" reports "good".
            series->addAnswer(s.event.substr(7));
        } else if (s.event == "action") {
            // Awaited so that, on the last question, the submission has ended and the status read
            // below is its outcome rather than inProgress.
            kivo::test::await(series->pressAction());
        } else {
            // Catches a misspelt event. ASSERT_EQ returns from run() alone, so the calling test
            // still goes on to its next line.
            ASSERT_EQ(s.event, "back");
            series->setPreviousAssessment();
        }
        const auto st = c.read(assessmentSeriesProvider(kSerie));
        EXPECT_EQ(st.currentNumberQuestion, s.number) << s.event;
        EXPECT_EQ(st.currentAssessment.id, 10 + s.number) << s.event;
        EXPECT_EQ(st.answers, s.answers) << s.event;
        EXPECT_EQ(st.currentAnswerQuestion, s.answer) << s.event;
        EXPECT_EQ(st.status, s.status) << s.event;
        EXPECT_EQ(seriesActionText(st.currentNumberQuestion, st.totalQuestions).toStdString(), s.actionText)
            << s.event;
    }
}

TEST(AssessmentSeriesRun, AnswersMoveForwardBackAndSubmitOnceWithARetryAfterAFailure) {
    Backend backend;
    // Scripts one reply, the 500 for the first submission. The retry comes after the script has
    // run out and succeeds.
    backend.script({500});
    auto c = backend.container();
    // Held for the whole test: the run takes its questions from the loaded list and has none when
    // that list is not alive.
    auto list = loadList(*c);
    auto keep = c->listen(assessmentSeriesProvider(kSerie), [](const auto&, const auto&) {});

    const auto start = c->read(assessmentSeriesProvider(kSerie));
    EXPECT_EQ(start.totalQuestions, 3);
    EXPECT_EQ(start.assessmentInfo.name, "Lower Body");
    EXPECT_EQ(start.assessmentsSerie.size(), 3u);
    EXPECT_EQ(start.currentNumberQuestion, 1);
    EXPECT_TRUE(start.answers.empty());
    EXPECT_TRUE(seriesBackCloses(start.currentNumberQuestion));  // back on 1 closes
    // Taken after the list has loaded, so any later rise comes from a refresh.
    const int fetchesBefore = backend.catalogueFetches();

    using S = FormSubmissionStatus;
    // Going back drops the answer of the question being left and shows the stored answer of the
    // one before. From 2 with "c" it leaves {"11": "2"} and shows "2"; from an unanswered 3 there
    // is nothing to drop, so "d" stays.
    run(*c, {
                {"action", 1, {}, ""},                                   // no answer: nothing
                {"back", 1, {}, ""},                                     // question 1: the screen's to close
                {"report 3", 1, {{"11", "3"}}, "3"},
                {"report 2", 1, {{"11", "2"}}, "2"},                     // replaced
                {"action", 2, {{"11", "2"}}, ""},                        // Continue
                {"report c", 2, {{"11", "2"}, {"12", "c"}}, "c"},        // two-sided: one answer
                {"back", 1, {{"11", "2"}}, "2"},                         // the answer of 2 dropped
                {"action", 2, {{"11", "2"}}, ""},                        // 2 again, unanswered
                {"report d", 2, {{"11", "2"}, {"12", "d"}}, "d"},
                {"action", 3, {{"11", "2"}, {"12", "d"}}, "", S::initial, "Complete"},
                {"back", 2, {{"11", "2"}, {"12", "d"}}, "d"},            // from an unanswered 3
                {"action", 3, {{"11", "2"}, {"12", "d"}}, "", S::initial, "Complete"},
                {"action", 3, {{"11", "2"}, {"12", "d"}}, "", S::initial, "Complete"},  // no answer
                {"report good", 3, {{"11", "2"}, {"12", "d"}, {"13", "good"}}, "good", S::initial, "Complete"},
                {"action", 3, {{"11", "2"}, {"12", "d"}, {"13", "good"}}, "good", S::failure, "Complete"},
            });
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 0);
    EXPECT_EQ(backend.catalogueFetches(), fetchesBefore);  // nothing refreshed after a failure

    // A failed submission keeps the question and the answers, so pressing the button again is
    // enough to retry, and the same body is sent twice.
    run(*c, {{"action", 3, {{"11", "2"}, {"12", "d"}, {"13", "good"}}, "good", S::success, "Complete"}});
    const std::string body = R"([{"user_id":"user-1","assessment_values":{"11":"2","12":"d","13":"good"}}])";
    EXPECT_EQ(backend.submissions(), (std::vector<std::string>{body, body}));  // the failure, the retry
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 1);
    // The list was invalidated and fetched again; the series is now complete.
    ASSERT_TRUE(waitUntil([&] {
        // An invalidated list can still hold its former data while it loads, so the check waits
        // for loading to end before it looks at isComplete.
        const auto v = c->read(assessmentsProvider);
        return v.hasData() && !v.isLoading() && v.dataOrNull()->front().assessmentInfos.front().isComplete;
    }));
    EXPECT_GT(backend.catalogueFetches(), fetchesBefore);

    // A successful run sends nothing more.
    kivo::test::await(c->notifierHandle(assessmentSeriesProvider(kSerie).notifier())->submitAnswers());
    // Still the failure and the retry: submitAnswers() after a success returns without a request
    // or another count.
    EXPECT_EQ(backend.submissions().size(), 2u);
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 1);
}

TEST(AssessmentSeriesRun, ASecondRunStartsAtQuestionOneAndAMissingSeriesHasNoQuestions) {
    Backend backend;
    auto c = backend.container();
    auto list = loadList(*c);
    {
        auto keep = c->listen(assessmentSeriesProvider(kSerie), [](const auto&, const auto&) {});
        auto series = c->notifierHandle(assessmentSeriesProvider(kSerie).notifier());
        series->addAnswer(std::string("3"));
        series->setNextAssessment();
        ASSERT_EQ(c->read(assessmentSeriesProvider(kSerie)).currentNumberQuestion, 2);
        series->addAnswer(std::nullopt);  // a missing value does nothing
        EXPECT_EQ(c->read(assessmentSeriesProvider(kSerie)).currentAnswerQuestion, "");
    }
    // Disposal follows some time after the last listener has gone, hence the wait. Its result is
    // ignored because the next line makes the same check.
    waitUntil([&] { return !c->exists(assessmentSeriesProvider(kSerie)); }, 2s);
    EXPECT_FALSE(c->exists(assessmentSeriesProvider(kSerie)));
    // This read creates the run anew, so neither question 2 nor the answer "3" carries over.
    const auto again = c->read(assessmentSeriesProvider(kSerie));
    EXPECT_EQ(again.currentNumberQuestion, 1);
    EXPECT_TRUE(again.answers.empty());

    // The braces need one element type, so 99 is written as an int64. Both ids give a run of zero
    // questions in which every call has to be harmless.
    for (std::int64_t serie : {kEmptySerie, std::int64_t{99}}) {
        auto keep = c->listen(assessmentSeriesProvider(serie), [](const auto&, const auto&) {});
        auto series = c->notifierHandle(assessmentSeriesProvider(serie).notifier());
        EXPECT_EQ(c->read(assessmentSeriesProvider(serie)).totalQuestions, 0) << serie;
        series->addAnswer(std::string("x"));
        series->setNextAssessment();
        // Both calls must finish by themselves although there is nothing to submit; otherwise the
        // await would not return normally.
        kivo::test::await(series->pressAction());
        kivo::test::await(series->submitAnswers());
        const auto st = c->read(assessmentSeriesProvider(serie));
        EXPECT_TRUE(st.answers.empty()) << serie;
        EXPECT_EQ(st.status, FormSubmissionStatus::initial) << serie;
    }
    EXPECT_TRUE(backend.submissions().empty());
}

TEST(AssessmentSeriesRun, WithoutTheListAliveTheRunHasNoQuestionsAndFetchesNothing) {
    Backend backend;
    auto c = backend.container();
    auto keep = c->listen(assessmentSeriesProvider(kSerie), [](const auto&, const auto&) {});
    EXPECT_EQ(c->read(assessmentSeriesProvider(kSerie)).totalQuestions, 0);
    // Gives a stray fetch time to reach the server before the count is checked.
    kivo::test::spin(100ms);
    EXPECT_EQ(backend.catalogueFetches(), 0);
}

TEST(AssessmentSeriesRun, LeavingWhileTheSubmissionRunsStillRefreshesTheListAndCounts) {
    Backend backend;
    // The delayed reply leaves room for the run to be disposed while the request is still out.
    backend.script({200}, 400ms);
    auto c = backend.container();
    auto list = loadList(*c);
    const int fetchesBefore = backend.catalogueFetches();
    // Lives outside the inner scope, so the task outlasts the listener and the handle and can be
    // awaited after both are gone.
    std::optional<QCoro::Task<>> submitting;
    {
        auto keep = c->listen(assessmentSeriesProvider(kSerie), [](const auto&, const auto&) {});
        auto series = c->notifierHandle(assessmentSeriesProvider(kSerie).notifier());
        // The third setNextAssessment has no fourth question to move to; pressAction below still
        // finds the last question answered and submits.
        for (const char* answer : {"3", "b", "good"}) {
            series->addAnswer(std::string(answer));
            series->setNextAssessment();
        }
        // The task runs up to its first wait as soon as it is called, which is why the status is
        // already inProgress on the next line.
        submitting.emplace(series->pressAction());
        EXPECT_EQ(c->read(assessmentSeriesProvider(kSerie)).status, FormSubmissionStatus::inProgress);
    }
    // The screen is gone: the run is disposed while the request is on its way.
    ASSERT_TRUE(waitUntil([&] { return !c->exists(assessmentSeriesProvider(kSerie)); }, 2s));
    // The work after the reply, counting and refreshing the list, has to run without touching the
    // disposed run's state.
    kivo::test::await(std::move(*submitting));
    EXPECT_EQ(backend.submissions().size(), 1u);
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 1);
    ASSERT_TRUE(waitUntil([&] { return backend.catalogueFetches() > fetchesBefore; }));
    // Lets the refreshed list settle, so its request has ended before the container and the
    // backend go.
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c->read(assessmentsProvider);
        return v.hasData() && !v.isLoading();
    }));
}


}  // namespace

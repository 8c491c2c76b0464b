// The single assessment's holders against a real HTTP server on 127.0.0.1: the answer states
// of single and bilateral tests with the exact bytes submitted, failures, a screen that goes
// while its submission runs, and the next assessment of the list. No window is needed.

#include "kivo_components/features/assessment/assessment_holders.h"
#include "kivo_components/features/assessment/assessment_providers.h"
#include "kivo_components/features/assessments/assessments_providers.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"

#include "state/qml_bridge.h"

#include "qt_test_helpers.h"
#include "request_gate.h"
#include "test_server.h"
#include "support/module_keys_fixture.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace kivo::components;
using kivo::api::Assessment;
using kivo::api::AssessmentType;
using kivo::assessments::AssessmentCategory;
using kivo::assessments::AssessmentInfo;
using kivo::platform::ordered_json;
using kivo::state::AsyncValue;
using kivo::state::Container;
using kivo::test::waitUntil;

namespace {

// The label, question and directions given here are compared word for word further down, so
// changing one means changing those expectations too. The default video is non-empty, which
// selects the upper-cased label as heading; passing an empty video selects the question form
// instead.
Assessment makeAssessment(std::int64_t id, bool bilateral, std::string video = "http://v/a.mp4") {
    Assessment a;
    a.id = id;
    a.partnerId = 1;
    a.label = "Hip reach";
    a.assessmentVideo = std::move(video);
    a.assessmentType = AssessmentType::dropdown;
    a.isBilateral = bilateral;
    a.assessmentQuestion = "How far can you reach?";
    a.answeringDirections = "Pick the closest picture";
    return a;
}

class Server : public kivo::test::TestServer {
public:
    Server() {
        // One request per connection: the server closes it after the response, so no server thread
        // sits waiting on an idle keep-alive connection between requests.
        raw().set_keep_alive_max_count(1);
        // Usage events go to this same server as separate requests, so they need an answer in each
        // test. This is why the helpers below pick requests by path instead of counting them all.
        postFixed("/api/v1/events", 200, R"({"result":{}})");
    }
};

// The base URL is the test server's own, so requests made with these keys land there. The starting
// page matters to the complete view, which says all is done for "assessment" but not for the
// default "assessments".
ModuleKeys keysFor(const Server& server, std::string startingPage = "assessments") {
    ModuleKeys k = kivo::test::moduleKeys(server.baseUrl(), std::move(startingPage));
    return k;
}

// The module keys are the single override, so the other holders are the real ones and loading an
// assessment goes over HTTP.
std::unique_ptr<Container> containerFor(const Server& server) {
    return std::make_unique<Container>(
        std::vector<kivo::state::Override>{moduleKeysManagerProvider.overrideWithState(keysFor(server))});
}

// The same, with `a` loaded as the screen's page has it.
std::unique_ptr<Container> containerFor(const Server& server, const Assessment& a) {
    // The override covers just the provider for this id: the holders find the assessment at once,
    // without a GET, and a test can check the input state straight away.
    return std::make_unique<Container>(std::vector<kivo::state::Override>{
        moduleKeysManagerProvider.overrideWithState(keysFor(server)),
        getAssessmentProvider(a.id).overrideWithValue(a)});
}

// Bodies come back exactly as received, so the tests compare bytes and not parsed JSON. A request
// is already listed while its handler is still blocked, which the tests that hold a submission
// open depend on.
std::vector<std::string> submissions(const Server& server) {
    std::vector<std::string> bodies;
    // The method is checked as well as the path because the same path is also served for GET when
    // the list loads.
    for (const auto& r : server.requests())
        if (r.method == "POST" && r.path == "/api/v1/assessment_values") bodies.push_back(r.body);
    return bodies;
}

int countRequests(const Server& server, const std::string& method, const std::string& path) {
    int n = 0;
    // The comparison yields 0 or 1, which is added to the count. The path must match in full, so
    // "/api/v1/assessments_dimensions" does not count as "/api/v1/assessments".
    for (const auto& r : server.requests()) n += r.method == method && r.path == path;
    return n;
}

// One step of the answer table and what the state and the screen show after it.
struct Step {
    std::string event;  // "report X", "confirm"
    // One entry per side reached so far. In a bilateral test an empty second entry means that the
    // left side is confirmed and the right one is still open.
    std::vector<std::string> answers;
    // The answer of the side now being filled in; it goes back to empty when the test moves to the
    // right side.
    std::string answer;
    QString actionText;
    // The expected values spell it "assesment"; the comparison is exact, so the spelling has to
    // stay the same on both sides.
    QString identity;
    bool valid;
};

// Steps build on each other: each one acts on the state the previous one left, so inserting or
// removing a step changes what the later ones must expect. The ASSERT inside leaves this helper
// and not the calling test.
void runSteps(Container& c, const Assessment& a, const std::vector<Step>& steps) {
    // The reference stays good only while the holder lives, so the caller must already be
    // listening to the input or to the view built on it.
    auto& input = c.read(assessmentInputProvider(a.id).notifier());
    for (const auto& s : steps) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The seven characters of "report " are then cut off: "report 3" reports "3".
        if (s.event.rfind("report ", 0) == 0) {
            input.addAnswer(s.event.substr(7));
        } else {
            ASSERT_EQ(s.event, "confirm");
            // The handle is a temporary that lasts to the end of the full expression, so it covers
            // the whole awaited confirmation and the reads below see its final result.
            kivo::test::await(c.notifierHandle(assessmentInputProvider(a.id).notifier())->confirmAnswer());
        }
        const auto state = c.read(assessmentInputProvider(a.id));
        // The view is read after the same step to show that it follows the input state without
        // being told.
        const auto view = c.read(assessmentContentViewProvider(a.id));
        EXPECT_EQ(state.answers, s.answers) << s.event;
        EXPECT_EQ(state.answer, s.answer) << s.event;
        EXPECT_EQ(state.isValid(), s.valid) << s.event;
        EXPECT_EQ(view.actionText, s.actionText) << s.event;
        EXPECT_EQ(view.identity, s.identity) << s.event;
        EXPECT_EQ(view.isValid, s.valid) << s.event;
    }
}

}  // namespace

TEST(AssessmentInput, SingleTestSubmitsTheLastReportedAnswer) {
    Server server;
    server.postFixed("/api/v1/assessment_values", 200, "");
    const auto a = makeAssessment(12, false);
    auto c = containerFor(server, a);
    // Watching the view also keeps the input holder beneath it alive. The subscription needs a
    // name: as a temporary it would end at once and the answers could be disposed between steps.
    auto keep = c->listen(assessmentContentViewProvider(a.id), [](const auto&, const auto&) {});

    EXPECT_EQ(c->read(assessmentInputProvider(a.id)),
              (AssessmentInputState{.assessment = a, .answers = {}, .answer = "",
                                    .status = FormSubmissionStatus::initial}));
    // On a single test the second report replaces the first, so the list stays at one entry and
    // goes from "3" to "5". Confirm submits straight away and leaves the answers as they are.
    runSteps(*c, a,
             {
                 {"report 3", {"3"}, "3", "Confirm", "assesment", true},
                 {"report 5", {"5"}, "5", "Confirm", "assesment", true},
                 {"confirm", {"5"}, "5", "Confirm", "assesment", true},
             });
    EXPECT_EQ(c->read(assessmentInputProvider(a.id)).status, FormSubmissionStatus::success);
    EXPECT_EQ(c->read(assessmentContentViewProvider(a.id)).sideWord, "");
    // The body is an array holding one object for the user, with the assessment id as a string
    // key. The earlier "3" must not appear.
    EXPECT_EQ(submissions(server),
              std::vector<std::string>{R"([{"user_id":"user-1","assessment_values":{"12":"5"}}])"});
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 1);
}

TEST(AssessmentInput, BilateralTestAnswersLeftThenRight) {
    Server server;
    server.postFixed("/api/v1/assessment_values", 200, "");
    const auto a = makeAssessment(7, true);
    auto c = containerFor(server, a);
    auto keep = c->listen(assessmentContentViewProvider(a.id), [](const auto&, const auto&) {});

    // The first confirm with an answer does not submit: it fixes "1" for the left side and appends
    // an empty entry, giving {"1", ""}. Later reports overwrite that last entry, so "4" and then
    // "3" land on the right, and the final confirm sends both.
    runSteps(*c, a,
             {
                 // Nothing chosen yet: the action is there but disabled.
                 {"confirm", {}, "", "Confirm Side", "assesment-left", false},
                 {"report 2", {"2"}, "2", "Confirm Side", "assesment-left", true},
                 {"report 1", {"1"}, "1", "Confirm Side", "assesment-left", true},
                 {"confirm", {"1", ""}, "", "Confirm Values", "assesment-right", false},
                 // An empty right side is never sent.
                 {"confirm", {"1", ""}, "", "Confirm Values", "assesment-right", false},
                 {"report 4", {"1", "4"}, "4", "Confirm Values", "assesment-right", true},
                 {"report 3", {"1", "3"}, "3", "Confirm Values", "assesment-right", true},
                 {"confirm", {"1", "3"}, "3", "Confirm Values", "assesment-right", true},
             });
    EXPECT_EQ(c->read(assessmentInputProvider(a.id)).status, FormSubmissionStatus::success);
    // Four confirms lead to one submission. The overwritten values "2" and "4" are gone, and a
    // bilateral test sends an object with a value for each side instead of a plain string.
    EXPECT_EQ(submissions(server),
              std::vector<std::string>{
                  R"([{"user_id":"user-1","assessment_values":{"7":{"left_value":"1","right_value":"3"}}}])"});
}

TEST(AssessmentInput, SideWordsAndTexts) {
    auto bilateral = makeAssessment(7, true);
    AssessmentInputState s{.assessment = bilateral};
    EXPECT_EQ(assessmentContentView(s).sideWord, "Left");
    // The side follows from the number of entries and not from their content: a second entry means
    // the right side even while it is empty.
    s.answers = {"1", ""};
    EXPECT_EQ(assessmentContentView(s).sideWord, "Right");

    // With a video: upper-case label, directions; without: "Question " and the question.
    auto view = assessmentContentView(AssessmentInputState{.assessment = bilateral});
    EXPECT_EQ(view.heading, "HIP REACH");
    EXPECT_TRUE(view.hasVideo);
    EXPECT_EQ(view.question, "How far can you reach?");
    EXPECT_EQ(view.directions, "Pick the closest picture");
    auto plain = makeAssessment(8, false, "");
    // With neither video nor question the label moves into the question's place. The directions
    // are then empty although the assessment has some.
    plain.assessmentQuestion = "";
    view = assessmentContentView(AssessmentInputState{.assessment = plain});
    EXPECT_EQ(view.heading, "Question ");
    EXPECT_FALSE(view.hasVideo);
    EXPECT_EQ(view.question, "Hip reach");
    EXPECT_EQ(view.directions, "");
}

// The shape depends on how many answers there are and not on the bilateral flag: this bilateral
// assessment with the one answer "2" gives the plain form {"9":"2"}, and a second answer turns the
// value into a left and right pair.
TEST(AssessmentInput, MapValuesPerNumberOfAnswers) {
    const auto a = makeAssessment(9, true);
    struct Case {
        std::vector<std::string> answers;
        std::string json;
    };
    const Case cases[] = {
        {{}, "{}"},
        {{"2"}, R"({"9":"2"})"},
        {{"2", "4"}, R"({"9":{"left_value":"2","right_value":"4"}})"},
    };
    for (const auto& k : cases) {
        AssessmentInputState s{.assessment = a, .answers = k.answers};
        EXPECT_EQ(kivo::api::assessmentValuesToJson(s.mapValues()).dump(), k.json);
        // The view must carry the same values as the wire form, since they are what a custom
        // action receives.
        EXPECT_EQ(assessmentContentView(s).mapValues.dump(), k.json);
    }
}

TEST(AssessmentInput, CustomActionGetsTheLeftAnswerAloneOnConfirmSide) {
    // A custom action is handed the screen's values instead of confirmAnswer: on the left
    // side of a bilateral test that is the left answer alone, and nothing is submitted.
    Server server;
    const auto a = makeAssessment(10, true);
    auto c = containerFor(server, a);
    auto keep = c->listen(assessmentContentViewProvider(a.id), [](const auto&, const auto&) {});
    // One report and no confirm leave a single entry, {"2"}, so the one-answer form applies and
    // the values are {"10":"2"} without any left or right key.
    c->read(assessmentInputProvider(a.id).notifier()).addAnswer("2");
    const auto view = c->read(assessmentContentViewProvider(a.id));
    EXPECT_EQ(view.actionText, "Confirm Side");
    EXPECT_EQ(view.mapValues, (ordered_json{{"10", "2"}}));
    EXPECT_TRUE(submissions(server).empty());
}

TEST(AssessmentInput, MissingValueChangesNothing) {
    Server server;
    const auto a = makeAssessment(12, false);
    auto c = containerFor(server, a);
    auto keep = c->listen(assessmentInputProvider(a.id), [](const auto&, const auto&) {});
    auto& input = c->read(assessmentInputProvider(a.id).notifier());
    input.addAnswer("3");
    // An absent value is not an empty answer: it neither clears nor replaces the "3" reported
    // before it.
    input.addAnswer(std::nullopt);
    EXPECT_EQ(c->read(assessmentInputProvider(a.id)).answers, std::vector<std::string>{"3"});
}

TEST(AssessmentInput, FailedSubmissionKeepsTheAnswersAndMayBeRetried) {
    Server server;
    // Atomic because the handler runs on the server's threads and not on the test's.
    std::atomic<int> calls{0};
    server.post("/api/v1/assessment_values", [&](const httplib::Request&, httplib::Response& res) {
        // The first submission to arrive gets 500 and those after it get 200.
        res.status = ++calls == 1 ? 500 : 200;
        res.set_content("", "text/plain");
    });
    const auto a = makeAssessment(7, true);
    auto c = containerFor(server, a);
    auto keep = c->listen(assessmentInputProvider(a.id), [](const auto&, const auto&) {});
    auto input = c->notifierHandle(assessmentInputProvider(a.id).notifier());
    input->addAnswer("1");
    // This confirm only moves on to the right side and sends nothing, so the 500 is left for the
    // next one, which submits.
    kivo::test::await(input->confirmAnswer());
    input->addAnswer("2");
    kivo::test::await(input->confirmAnswer());

    // A failure changes the status and nothing else: both answers and the right side's action
    // remain, so the user can confirm again without entering anything. The submission is not
    // counted either.
    auto state = c->read(assessmentInputProvider(a.id));
    EXPECT_EQ(state.status, FormSubmissionStatus::failure);
    EXPECT_EQ(state.answers, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(state.answer, "2");
    EXPECT_EQ(c->read(assessmentContentViewProvider(a.id)).actionText, "Confirm Values");
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 0);

    // No answer is reported before this second try; it sends what the state kept. The server has
    // then seen two bodies, but just one submission is counted.
    kivo::test::await(input->confirmAnswer());
    EXPECT_EQ(c->read(assessmentInputProvider(a.id)).status, FormSubmissionStatus::success);
    EXPECT_EQ(submissions(server).size(), 2u);
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 1);
}

TEST(AssessmentInput, ConfirmWhileSubmittingSendsNothingMore) {
    Server server;
    kivo::test::RequestGate gate;
    server.post("/api/v1/assessment_values", [&](const httplib::Request&, httplib::Response& res) {
        // The handler blocks here until the test opens the gate, which keeps the submission in
        // flight for as long as the test needs.
        gate.pass();
        res.set_content("", "text/plain");
    });
    const auto a = makeAssessment(12, false);
    auto c = containerFor(server, a);
    auto keep = c->listen(assessmentInputProvider(a.id), [](const auto&, const auto&) {});
    auto input = c->notifierHandle(assessmentInputProvider(a.id).notifier());
    input->addAnswer("3");
    // The task is stored and not awaited, because it cannot finish before the gate opens further
    // down.
    auto first = input->confirmAnswer();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() >= 1; }));
    EXPECT_EQ(c->read(assessmentInputProvider(a.id)).status, FormSubmissionStatus::inProgress);
    // This has to complete while the gate is still shut: a confirm during a running submission
    // must return by itself. Sending another request would leave the test waiting on the blocked
    // handler.
    kivo::test::await(input->confirmAnswer());
    gate.open();
    kivo::test::await(std::move(first));
    EXPECT_EQ(submissions(server).size(), 1u);
    EXPECT_EQ(c->read(assessmentInputProvider(a.id)).status, FormSubmissionStatus::success);
}

// The screen goes (its watch ends and the holder is disposed) while the request runs: the
// answer still invalidates the list and counts the submission, and nothing crashes.
TEST(AssessmentInput, LeavingWhileSubmittingStillRefreshesTheListAndCounts) {
    Server server;
    // The list needs these endpoints to load. Empty results are enough, since an empty list still
    // counts as having data.
    server.getFixed("/api/v1/assessments", 200, R"({"result":[]})");
    server.getFixed("/api/v1/assessment_values", 200, R"({"result":[]})");
    server.getFixed("/api/v1/assessments_dimensions", 200,
                    R"({"result":{"assessment_series":[],"assessment_categories":[]}})");
    kivo::test::RequestGate gate;
    server.post("/api/v1/assessment_values", [&](const httplib::Request&, httplib::Response& res) {
        gate.pass();
        res.set_content("", "text/plain");
    });

    const auto a = makeAssessment(12, false);
    auto c = containerFor(server, a);

    // The list screen is alive underneath and has its data.
    auto list = c->listen(assessmentsProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(waitUntil([&] { return c->read(assessmentsProvider).hasData(); }));
    // The baseline for the check at the end, which expects exactly one more load after the
    // submission.
    const int listLoads = countRequests(server, "GET", "/api/v1/assessments");
    auto screen = c->listen(assessmentContentViewProvider(a.id), [](const auto&, const auto&) {});
    {
        // The handle lives in its own block so that it is released once the request has been
        // started. From then on the screen's watch is all the test holds on the input.
        auto input = c->notifierHandle(assessmentInputProvider(a.id).notifier());
        input->addAnswer("3");
        input->confirmAnswer();  // the bridge drops the task as well
    }
    // Wait for the request to reach the server before leaving; otherwise the screen might go
    // before the submission is under way, and the test would check a different case.
    ASSERT_TRUE(waitUntil([&] { return submissions(server).size() == 1; }));

    screen.cancel();
    // Ending the watch does not dispose the holder on the spot, so the event loop gets time to do
    // it. The assertion that follows makes sure the rest really runs without the holder.
    kivo::test::spin(std::chrono::milliseconds(50));
    ASSERT_FALSE(c->exists(assessmentInputProvider(a.id)));

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return c->read(usageDataManagerProvider).assessmentsSubmitted == 1; }));
    // The count alone would be met as soon as the new request arrives, so the list must also have
    // its data and have stopped loading.
    ASSERT_TRUE(waitUntil([&] {
        return countRequests(server, "GET", "/api/v1/assessments") == listLoads + 1 &&
               c->read(assessmentsProvider).hasData() && !c->read(assessmentsProvider).isLoading();
    }));
    // Finishing the submission must not bring the disposed input holder back.
    EXPECT_FALSE(c->exists(assessmentInputProvider(a.id)));
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& r : server.requests())
            if (r.path == "/api/v1/events" && r.body.find("assessment_submitted") != std::string::npos)
                return true;
        return false;
    }));
}

// The same, with the whole container gone before the answer arrives.
TEST(AssessmentInput, ContainerGoneWhileSubmittingIsHarmless) {
    Server server;
    kivo::test::RequestGate gate;
    server.post("/api/v1/assessment_values", [&](const httplib::Request&, httplib::Response& res) {
        gate.pass();
        res.set_content("", "text/plain");
    });
    const auto a = makeAssessment(12, false);
    auto c = containerFor(server, a);
    // The optional lets the task be created inside the block, where the handle exists, and still
    // outlive both the block and the container.
    std::optional<QCoro::Task<>> running;
    {
        auto screen = c->listen(assessmentInputProvider(a.id), [](const auto&, const auto&) {});
        auto input = c->notifierHandle(assessmentInputProvider(a.id).notifier());
        input->addAnswer("3");
        running.emplace(input->confirmAnswer());
        ASSERT_TRUE(waitUntil([&] { return submissions(server).size() == 1; }));
    }
    // The watch and the handle are already gone at this point, and the request is still held by
    // the gate, so the container goes while the submission is suspended.
    c.reset();
    gate.open();
    // Awaiting makes the rest of the submission run after the container has gone. Completing is
    // the whole check, so nothing is compared afterwards.
    kivo::test::await(std::move(*running));
}

TEST(GetAssessmentProvider, LoadsTheAssessmentOrFails) {
    Server server;
    // The response is built from the type's own JSON, so the comparison below is a round trip:
    // what toJson writes must be read back as an equal assessment.
    const auto wire = makeAssessment(12, true).toJson();
    server.getFixed("/api/v1/assessments/12", 200, ordered_json{{"result", wire}}.dump());
    server.getFixed("/api/v1/assessments/13", 404, "");
    auto c = containerFor(server);
    // Listening starts each load. The two ids have separate states, so the 404 for 13 must not
    // disturb the data of 12.
    auto keep12 = c->listen(getAssessmentProvider(12), [](const auto&, const auto&) {});
    auto keep13 = c->listen(getAssessmentProvider(13), [](const auto&, const auto&) {});
    ASSERT_TRUE(waitUntil([&] {
        return !c->read(getAssessmentProvider(12)).isLoading() &&
               !c->read(getAssessmentProvider(13)).isLoading();
    }));
    EXPECT_EQ(c->read(getAssessmentProvider(12)).value(), makeAssessment(12, true));
    EXPECT_TRUE(c->read(getAssessmentProvider(13)).hasError());
}

TEST(AssessmentCompleteView, AllDoneOnlyWhenOpenedOnTheAssessment) {
    const auto a = makeAssessment(12, false);
    // The starting page is compared whole and with case: the plural and the capitalised form both
    // fail.
    EXPECT_TRUE(assessmentCompleteView(a, "assessment").showAllDone);
    EXPECT_FALSE(assessmentCompleteView(a, "assessments").showAllDone);
    EXPECT_FALSE(assessmentCompleteView(a, "Assessment").showAllDone);
    EXPECT_EQ(assessmentCompleteView(a, "assessment").heading, "HIP REACH");
    EXPECT_EQ(assessmentCompleteView(makeAssessment(3, false, ""), "x").heading, "Question ");

    Server server;
    // Here the starting page comes from the module keys instead of an argument, which checks that
    // the provider passes it on.
    Container c({moduleKeysManagerProvider.overrideWithState(keysFor(server, "assessment")),
                 getAssessmentProvider(a.id).overrideWithValue(a)});
    EXPECT_TRUE(c.read(assessmentCompleteViewProvider(a.id)).showAllDone);
}

TEST(AssessmentLayout, InfoSheetSizes) {
    // The boundary belongs to the larger size: 669.9 gives 200 and exactly 670 gives 300.
    EXPECT_EQ(AssessmentLayout::infoVideoSize(669.9), 200);
    EXPECT_EQ(AssessmentLayout::infoVideoSize(670), 300);
    EXPECT_EQ(AssessmentLayout::infoCuesHeight(600), 200);
    EXPECT_EQ(AssessmentLayout::infoCuesHeight(844), 250);
}

// ---- the next assessment ------------------------------------------------------------------

namespace {

// Only the assessment id is filled in here, and only the series id in the helper below. That is
// what tells the two kinds apart, because the plain id is set on both.
AssessmentInfo single(std::int64_t id) {
    return AssessmentInfo{.id = id, .name = "A" + std::to_string(id), .assessmentId = id};
}
AssessmentInfo series(std::int64_t id) {
    return AssessmentInfo{.id = id, .name = "S" + std::to_string(id), .serieId = id};
}

// Assessment 1 is listed twice on purpose: first in Mobility, where 2 follows it, and last in
// Strength, where nothing does. The expected results depend on these positions.
std::vector<AssessmentCategory> sampleCategories() {
    return {
        AssessmentCategory{.id = 1, .name = "Series", .assessmentInfos = {series(5), series(6)}},
        AssessmentCategory{.id = 2, .name = "Mobility", .assessmentInfos = {single(1), single(2), single(3)}},
        AssessmentCategory{.id = 3, .name = "Strength", .assessmentInfos = {single(4), single(1)}},
    };
}

}  // namespace

TEST(NextAssessmentId, WithinTheFirstCategoryThatListsIt) {
    const auto cats = sampleCategories();
    struct Case {
        std::int64_t id;
        std::optional<std::int64_t> next;
    };
    const Case cases[] = {
        {1, 2},             // first category with it decides, not the later one
        {2, 3},
        {3, std::nullopt},  // last of its category: no wrap-around, no next category
        {4, 1},
        {5, std::nullopt},  // a series id is no single assessment
        {99, std::nullopt},
    };
    for (const auto& k : cases) EXPECT_EQ(nextAssessmentId(cats, k.id), k.next) << k.id;

    // A series sharing the id of a single assessment does not decide its position.
    const std::vector<AssessmentCategory> clash = {
        AssessmentCategory{.id = 1, .assessmentInfos = {series(2), single(1), single(2), single(7)}}};
    // Matching by plain id would stop at the series in front and give 1. The single assessment 2
    // is the third entry, so the answer is 7.
    EXPECT_EQ(nextAssessmentId(clash, 2), 7);
}

namespace {

// A list holder whose build the test controls.
struct ListGate {
    // The members are static because the provider is given the bare function, with no object to
    // carry state. Their values outlast a test, so whoever uses them must set all three first.
    static inline std::vector<AssessmentCategory> data;
    static inline bool fail = false;
    static inline int builds = 0;
    static QCoro::Task<AssessmentCategories> build(kivo::state::Ref) {
        ++builds;
        // The delay leaves a stretch in which the list is loading or refreshing, so the test can
        // observe those states before the data arrives.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (fail) throw std::runtime_error("list down");
        AssessmentCategories copy = data;  // co_return of an lvalue moves from it
        co_return copy;
    }
};

}  // namespace

TEST(NextAssessmentIdProvider, FollowsTheLiveList) {
    ListGate::data = sampleCategories();
    ListGate::fail = false;
    ListGate::builds = 0;
    Container c({assessmentsProvider.overrideWith(ListGate::build)});

    // The list screen is not alive: absent, and the list is not loaded for it.
    {
        // The next id looks at the list only if it already exists. Watching it must neither create
        // the list holder nor start a build.
        auto next = c.listen(nextAssessmentIdProvider(1), [](const auto&, const auto&) {});
        EXPECT_EQ(c.read(nextAssessmentIdProvider(1)), std::nullopt);
        EXPECT_FALSE(c.exists(assessmentsProvider));
        EXPECT_EQ(ListGate::builds, 0);
    }
    // Gives the event loop time to drop the holder whose watch has just ended, before the next
    // part starts.
    kivo::test::spin(std::chrono::milliseconds(20));

    auto list = c.listen(assessmentsProvider, [](const auto&, const auto&) {});
    // Loading: absent.
    auto next1 = c.listen(nextAssessmentIdProvider(1), [](const auto&, const auto&) {});
    auto next3 = c.listen(nextAssessmentIdProvider(3), [](const auto&, const auto&) {});
    EXPECT_TRUE(c.read(assessmentsProvider).isLoading());
    EXPECT_EQ(c.read(nextAssessmentIdProvider(1)), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return c.read(nextAssessmentIdProvider(1)).has_value(); }));
    EXPECT_EQ(c.read(nextAssessmentIdProvider(1)), 2);
    EXPECT_EQ(c.read(nextAssessmentIdProvider(3)), std::nullopt);

    // Refreshing after a submission: absent until the new data is there.
    ListGate::data[1].assessmentInfos.push_back(single(8));
    // Index 1 is Mobility, which now holds 1, 2, 3 and 8. Assessment 3 was last and had no
    // successor, so its getting one shows that the new data is in use.
    c.invalidate(assessmentsProvider);
    EXPECT_TRUE(c.read(assessmentsProvider).isRefreshing());
    EXPECT_EQ(c.read(nextAssessmentIdProvider(1)), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return c.read(nextAssessmentIdProvider(3)).has_value(); }));
    EXPECT_EQ(c.read(nextAssessmentIdProvider(3)), 8);

    // Failed: absent.
    ListGate::fail = true;
    c.invalidate(assessmentsProvider);
    ASSERT_TRUE(waitUntil([&] { return c.read(assessmentsProvider).hasError(); }));
    // After a failed reload no next id is offered, even though earlier loads had given one.
    EXPECT_EQ(c.read(nextAssessmentIdProvider(1)), std::nullopt);
}

TEST(AssessmentStart, CountsAStartedAssessment) {
    Server server;
    auto c = containerFor(server);
    c->read(assessmentStartProvider.notifier()).start();
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 1);
}

// Three things must hold together: the module's starting page is "assessment", its assessment id
// is the one opened, and the last argument is 1, meaning no other page lies beneath.
TEST(AssessmentStart, OpeningCountsOnlyWhenTheModuleWasOpenedOnIt) {
    ModuleKeys keys;
    keys.startingPage = "assessment";
    keys.assessmentId = 12;
    EXPECT_TRUE(countsAsStartedWhenOpened(keys, 12, 1));
    EXPECT_FALSE(countsAsStartedWhenOpened(keys, 12, 2));  // pushed over another page
    EXPECT_FALSE(countsAsStartedWhenOpened(keys, 13, 1));
    keys.startingPage = "assessments";
    EXPECT_FALSE(countsAsStartedWhenOpened(keys, 12, 1));  // the list counted it already

    Server server;
    auto c = containerFor(server);
    // The keys are set through the real update, so pageOpened has to read them from the manager.
    // Of the two calls below only the one with depth 1 counts, hence a total of 1.
    c->read(moduleKeysManagerProvider.notifier()).updateModuleKeys(
        ModuleKeysUpdate{.apiKey = "key", .userId = "user-1", .assessmentId = 12,
                         .startingPage = "assessment", .apiBaseUrl = server.baseUrl()});
    auto& starter = c->read(assessmentStartProvider.notifier());
    starter.pageOpened(12, 1);
    starter.pageOpened(12, 2);
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsStarted, 1);
}

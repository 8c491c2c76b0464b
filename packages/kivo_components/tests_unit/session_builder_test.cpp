// The session builder: the four questions made from the attributes and the equipment, the
// answer toggles, the maps sent to the generation, validity by count and the panel rule; and
// its holder against a real HTTP server on 127.0.0.1.

#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_input_controller.h"
#include "kivo_components/features/workout/presentation/workout_buildr/session_builder_rules.h"

#include "support/workout_holder_fixture.h"

#include "kivo_api/envelope_client.h"

#include <gtest/gtest.h>

using namespace kivo::workout;
using namespace kivo::components;

namespace {

const TemplateAttributes kAttributes{{"Strength", "Mobility"}, {15, 30, 45}, {"Core", "Lower Body"}};
const std::vector<Equipment> kEquipment{{3, "Kettlebell"}, {7, "Yoga Mat"}, {9, "Dumbbells"}};

Questions initial() { return buildWorkoutQuestions(kAttributes, kEquipment); }

const QuestionAnswer& answerOf(const Questions& q, std::int64_t question, std::int64_t id) {
    for (const auto& a : q.at(static_cast<std::size_t>(question)).answers)
        if (a.id == id) return a;
    throw std::out_of_range("no such answer");
}

// Taps answer `id` of `question` with that question's own flag.
Questions tap(const Questions& q, std::int64_t question, std::int64_t id) {
    return toggleAnswer(q, answerOf(q, question, id), q.at(static_cast<std::size_t>(question)).multipleChoice);
}

std::vector<bool> selections(const Questions& q, std::int64_t question) {
    std::vector<bool> out;
    for (const auto& a : q.at(static_cast<std::size_t>(question)).answers) out.push_back(a.selected);
    return out;
}

}  // namespace

TEST(SessionBuilderQuestions, FourQuestionsFromAttributesAndEquipment) {
    const Questions q = initial();
    ASSERT_EQ(q.size(), 4u);
    const std::vector<std::tuple<std::string, std::string, std::string, bool>> expected{
        {"Time", "Select the length of your session:", "assets/clock_icon.svg", false},
        {"Equipment", "Select the equipment available to you.", "assets/weight_icon.svg", true},
        {"Body Area", "Choose what area to work on this session:", "assets/icon_body.svg", false},
        {"Focus", "Choose what area to work on this session:", "assets/type_icon.svg", false},
    };
    for (std::size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q[i].id, static_cast<std::int64_t>(i));
        EXPECT_EQ(std::tie(q[i].type, q[i].question, q[i].icon, q[i].multipleChoice), expected[i]);
        EXPECT_FALSE(q[i].expanded);
        EXPECT_EQ(q[i].answersSelected, "");
        for (const auto& a : q[i].answers) {
            EXPECT_EQ(a.questionId, q[i].id);
            EXPECT_FALSE(a.selected);
        }
    }
    EXPECT_EQ(q[0].answers, (std::vector<QuestionAnswer>{{0, 0, "15 min", "15", false},
                                                         {1, 0, "30 min", "30", false},
                                                         {2, 0, "45 min", "45", false}}));
    EXPECT_EQ(q[1].answers, (std::vector<QuestionAnswer>{{3, 1, "Kettlebell", "Kettlebell", false},
                                                         {7, 1, "Yoga Mat", "Yoga Mat", false},
                                                         {9, 1, "Dumbbells", "Dumbbells", false}}));
    EXPECT_EQ(q[2].answers[1], (QuestionAnswer{1, 2, "Lower Body", "Lower Body", false}));
    EXPECT_EQ(q[3].answers[0], (QuestionAnswer{0, 3, "Strength", "Strength", false}));
}

struct ToggleCase {
    const char* name;
    std::vector<std::pair<std::int64_t, std::int64_t>> taps;  // (question, answer id)
    std::int64_t question;
    std::vector<bool> selected;
    std::string answersSelected;
};
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class SessionBuilderToggle : public testing::TestWithParam<ToggleCase> {};

TEST_P(SessionBuilderToggle, SelectionsAfterTheTaps) {
    Questions q = initial();
    const Questions before = q;
    for (const auto& [question, id] : GetParam().taps) q = tap(q, question, id);
    EXPECT_EQ(selections(q, GetParam().question), GetParam().selected);
    EXPECT_EQ(q[static_cast<std::size_t>(GetParam().question)].answersSelected, GetParam().answersSelected);
    // Questions nobody tapped are taken over unchanged.
    for (std::size_t i = 0; i < q.size(); ++i) {
        bool tapped = false;
        for (const auto& t : GetParam().taps) tapped = tapped || t.first == static_cast<std::int64_t>(i);
        if (!tapped) {
            EXPECT_EQ(q[i], before[i]) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionBuilderToggle,
    testing::Values(
        ToggleCase{"single_choice_selects", {{0, 1}}, 0, {false, true, false}, "30 min"},
        ToggleCase{"single_choice_moves", {{0, 1}, {0, 2}}, 0, {false, false, true}, "45 min"},
        ToggleCase{"single_choice_clears", {{0, 1}, {0, 2}, {0, 2}}, 0, {false, false, false}, ""},
        ToggleCase{"multiple_choice_adds", {{1, 3}, {1, 9}}, 1, {true, false, true}, "Kettlebell\nDumbbells"},
        ToggleCase{"multiple_choice_in_answer_order", {{1, 9}, {1, 3}}, 1, {true, false, true},
                   "Kettlebell\nDumbbells"},
        ToggleCase{"multiple_choice_removes_one", {{1, 3}, {1, 7}, {1, 3}}, 1, {false, true, false}, "Yoga Mat"},
        ToggleCase{"other_question_keeps_its_choice", {{2, 1}, {3, 0}}, 2, {false, true}, "Lower Body"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionBuilderToggle, ClearingTimeDisablesTheEquipmentPanelButKeepsItsSelections) {
    Questions q = tap(tap(initial(), 0, 1), 1, 3);
    EXPECT_TRUE(isPanelEnabled(q, 1));
    EXPECT_TRUE(isPanelEnabled(q, 2));
    EXPECT_FALSE(isPanelEnabled(q, 3));
    q = tap(q, 0, 1);
    EXPECT_EQ(q[0].answersSelected, "");
    EXPECT_TRUE(isPanelEnabled(q, 0));
    EXPECT_FALSE(isPanelEnabled(q, 1));
    EXPECT_EQ(selections(q, 1), (std::vector<bool>{true, false, false}));
}

TEST(SessionBuilderToggle, EmptyAnswerListLeavesTheLaterPanelsClosedForGood) {
    const Questions q = buildWorkoutQuestions(TemplateAttributes{{"Strength"}, {}, {"Core"}}, kEquipment);
    EXPECT_TRUE(q[0].answers.empty());
    EXPECT_FALSE(isPanelEnabled(q, 1));
    EXPECT_FALSE(isPanelEnabled(q, 4));
}

struct ValidityCase {
    const char* name;
    std::vector<std::pair<std::int64_t, std::int64_t>> taps;
    bool valid;
    TextMap query;  // with user "u"
};
void PrintTo(const ValidityCase& c, std::ostream* os) { *os << c.name; }

class SessionBuilderValidity : public testing::TestWithParam<ValidityCase> {};

TEST_P(SessionBuilderValidity, CountsSelectionsAndBuildsTheQuery) {
    Questions q = initial();
    for (const auto& [question, id] : GetParam().taps) q = tap(q, question, id);
    EXPECT_EQ(isValidWorkoutBuild(q), GetParam().valid);
    EXPECT_EQ(generationQuery(selectedAttributes(q), selectedEquipment(q), "u"), GetParam().query);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionBuilderValidity,
    testing::Values(
        ValidityCase{"nothing", {}, false, {{"user_id", "u"}}},
        ValidityCase{"time_and_three_pieces",
                     {{0, 1}, {1, 3}, {1, 7}, {1, 9}},
                     true,
                     {{"duration", "30"},
                      {"user_id", "u"},
                      {"available_equipment[3]", "3"},
                      {"available_equipment[7]", "7"},
                      {"available_equipment[9]", "9"}}},
        ValidityCase{"three_selections", {{0, 1}, {1, 3}, {2, 0}}, false,
                     {{"duration", "30"}, {"area_of_body", "Core"}, {"user_id", "u"},
                      {"available_equipment[3]", "3"}}},
        ValidityCase{"every_question_in_order",
                     {{3, 0}, {2, 1}, {1, 7}, {0, 1}, {1, 3}},
                     true,
                     {{"duration", "30"},
                      {"area_of_body", "Lower Body"},
                      {"modality", "Strength"},
                      {"user_id", "u"},
                      {"available_equipment[3]", "3"},
                      {"available_equipment[7]", "7"}}},
        ValidityCase{"no_equipment", {{0, 0}, {2, 0}, {3, 1}}, false,
                     {{"duration", "15"}, {"area_of_body", "Core"}, {"modality", "Mobility"}, {"user_id", "u"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionBuilderRules, FirstSelectedAnswerOfAQuestionWins) {
    // Two selections on one single-choice question cannot come from taps; the map still takes
    // the first.
    Questions q = initial();
    q[0].answers[0].selected = true;
    q[0].answers[2].selected = true;
    EXPECT_EQ(selectedAttributes(q), (TextMap{{"duration", "15"}}));
    EXPECT_TRUE(selectedEquipment({}).empty());
}

TEST(SessionBuilderRules, AnswerButtonSizePerQuestionType) {
    EXPECT_EQ(answerButtonSize("Equipment"), (AnswerButtonSize{140, 40}));
    EXPECT_EQ(answerButtonSize("Body Area"), (AnswerButtonSize{350, 53}));
    EXPECT_EQ(answerButtonSize("Focus"), (AnswerButtonSize{93, 166}));
    EXPECT_EQ(answerButtonSize("Time"), (AnswerButtonSize{75, 75}));
    EXPECT_EQ(answerButtonSize("anything"), (AnswerButtonSize{75, 75}));
}

// ---- the holder ---------------------------------------------------------------------------

TEST(BuildrSessionInput, FetchesAttributesThenEquipmentAndToggles) {
    WorkoutBackend backend;
    auto c = backend.container();
    auto watch = c->watch(buildrSessionInputControllerProvider, [] {});
    ASSERT_TRUE(kivo::test::waitUntil([&] { return c->read(buildrSessionInputControllerProvider).hasData(); }));
    EXPECT_EQ(backend.paths(), (std::vector<std::string>{"/api/v1/workout_templates/attributes",
                                                         "/api/v1/exercises/equipment"}));
    EXPECT_EQ(c->read(buildrSessionInputControllerProvider).value(), backend.questions());
    EXPECT_FALSE(c->read(validWorkoutBuildrProvider));

    auto& input = c->read(buildrSessionInputControllerProvider.notifier());
    const auto q = backend.questions();
    input.toggleAnswer(q[0].answers[1], false);
    for (const auto& a : q[1].answers) input.toggleAnswer(a, true);
    EXPECT_TRUE(c->read(validWorkoutBuildrProvider));
    EXPECT_EQ(input.selected(), (TextMap{{"duration", "20"}}));
    EXPECT_EQ(input.selectedEquipment().size(), q[1].answers.size());
    EXPECT_EQ(c->read(buildrSessionInputControllerProvider).value()[1].answersSelected,
              "Dumbbells\nKettlebell\nYoga Mat");
}

TEST(BuildrSessionInput, FailureOfEitherRequestIsTheHoldersError) {
    for (const char* failing : {"/api/v1/workout_templates/attributes", "/api/v1/exercises/equipment"}) {
        WorkoutBackend backend;
        backend.answer(failing, 500, "down");
        auto c = backend.container();
        auto watch = c->watch(buildrSessionInputControllerProvider, [] {});
        ASSERT_TRUE(kivo::test::waitUntil([&] { return c->read(buildrSessionInputControllerProvider).hasError(); }))
            << failing;
        auto& input = c->read(buildrSessionInputControllerProvider.notifier());
        EXPECT_THROW(input.selected(), kivo::api::Exception);
        input.toggleAnswer(QuestionAnswer{}, false);  // no data: nothing changes
        EXPECT_TRUE(c->read(buildrSessionInputControllerProvider).hasError());
        EXPECT_FALSE(c->read(validWorkoutBuildrProvider));
    }
}

TEST(BuildrSessionInput, WhileLoadingNothingIsSelectedAndTapsChangeNothing) {
    WorkoutBackend backend;
    backend.holdRequests();
    auto c = backend.container();
    auto watch = c->watch(buildrSessionInputControllerProvider, [] {});
    auto& input = c->read(buildrSessionInputControllerProvider.notifier());
    EXPECT_TRUE(input.selected().empty());
    EXPECT_TRUE(input.selectedEquipment().empty());
    input.toggleAnswer(QuestionAnswer{0, 0, "10 min", "10", false}, false);
    EXPECT_TRUE(c->read(buildrSessionInputControllerProvider).isLoading());
    EXPECT_FALSE(c->read(validWorkoutBuildrProvider));
    backend.releaseRequests();
    ASSERT_TRUE(kivo::test::waitUntil([&] { return c->read(buildrSessionInputControllerProvider).hasData(); }));
}

TEST(BuildrSessionInput, DroppedWhileItsRequestRunsAndFetchedAfreshLater) {
    WorkoutBackend backend;
    backend.holdRequests();
    auto c = backend.container();
    {
        auto watch = c->watch(buildrSessionInputControllerProvider, [] {});
        ASSERT_TRUE(kivo::test::waitUntil([&] { return backend.server.requestCount() == 1; }));
    }
    ASSERT_TRUE(kivo::test::waitUntil([&] { return !c->exists(buildrSessionInputControllerProvider); }));
    backend.releaseRequests();  // the answer reaches a holder that is gone
    auto again = c->watch(buildrSessionInputControllerProvider, [] {});
    ASSERT_TRUE(kivo::test::waitUntil([&] { return c->read(buildrSessionInputControllerProvider).hasData(); }));
    EXPECT_EQ(c->read(buildrSessionInputControllerProvider).value(), backend.questions());
    // The dropped build asked nothing more after its answer.
    EXPECT_EQ(backend.paths(), (std::vector<std::string>{"/api/v1/workout_templates/attributes",
                                                         "/api/v1/workout_templates/attributes",
                                                         "/api/v1/exercises/equipment"}));
}

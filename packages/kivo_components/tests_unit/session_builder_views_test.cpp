// What the builder screen shows for a list of questions: the list's key, which panels open,
// the completed marks, and each answer button's text, state and size.

#include "kivo_components/features/workout/presentation/workout_buildr/session_builder_views.h"

#include <gtest/gtest.h>

using namespace kivo::workout;
using kivo::components::BuilderAnswerView;
using kivo::components::BuilderQuestionView;
using kivo::components::sessionBuilderView;

namespace {

BuilderQuestionView panel(const kivo::components::SessionBuilderView& v, int i) {
    return v.questions.at(i);
}
BuilderAnswerView button(const BuilderQuestionView& q, int i) { return q.answers.at(i); }

}  // namespace

TEST(SessionBuilderView, PanelsOpenInTurnAndButtonsTakeTheirQuestionsSize) {
    Questions q = buildWorkoutQuestions(TemplateAttributes{{"Strength"}, {15, 30}, {"Core"}},
                                        {{70000000001, "Kettlebell"}});
    q = toggleAnswer(q, q[0].answers[1], false);
    const auto v = sessionBuilderView(q, false, 3);
    EXPECT_EQ(v.listKey, "list-questions-3");
    EXPECT_FALSE(v.buildEnabled);
    ASSERT_EQ(v.questions.size(), 4);

    const auto time = panel(v, 0);
    EXPECT_EQ(time.panelKey, "question-0");
    EXPECT_EQ(time.title, "Time");
    EXPECT_EQ(time.icon, "assets/clock_icon.svg");
    EXPECT_TRUE(time.enabled);
    EXPECT_TRUE(time.completed);
    EXPECT_EQ(time.answersSelected, "30 min");
    EXPECT_EQ(button(time, 1), (BuilderAnswerView{"1", "30 min", true, 75, 75}));

    const auto equipment = panel(v, 1);
    EXPECT_TRUE(equipment.enabled);  // Time has an answer
    EXPECT_FALSE(equipment.completed);
    EXPECT_EQ(button(equipment, 0), (BuilderAnswerView{"70000000001", "Kettlebell", false, 140, 40}));

    EXPECT_FALSE(panel(v, 2).enabled);  // Equipment has none yet
    EXPECT_EQ(button(panel(v, 2), 0).width, 350);
    EXPECT_EQ(button(panel(v, 3), 0).height, 166);
    EXPECT_EQ(panel(v, 3).prompt, panel(v, 2).prompt);
}

TEST(SessionBuilderView, EqualForEqualQuestions) {
    const Questions q = buildWorkoutQuestions(TemplateAttributes{{"Strength"}, {15}, {"Core"}}, {});
    // Two builds of the same questions: equal, so that the screen does not redraw.
    const Questions again = buildWorkoutQuestions(TemplateAttributes{{"Strength"}, {15}, {"Core"}}, {});
    EXPECT_EQ(sessionBuilderView(q, true, 0), sessionBuilderView(again, true, 0));
    EXPECT_NE(sessionBuilderView(q, true, 0), sessionBuilderView(again, false, 0));
    EXPECT_NE(sessionBuilderView(q, true, 0),
              sessionBuilderView(buildWorkoutQuestions(TemplateAttributes{{"Strength"}, {15}, {"Legs"}}, {}), true, 0));
    EXPECT_NE(sessionBuilderView(q, true, 0), sessionBuilderView(q, true, 1));
    EXPECT_NE(sessionBuilderView(q, true, 0), sessionBuilderView(toggleAnswer(q, q[0].answers[0], false), true, 0));
}

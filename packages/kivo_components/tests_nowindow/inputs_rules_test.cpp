// The branching rules of the answer screen and its controls.
#include "kivo_components/features/assessment_inputs/answer_rules.h"

#include <gtest/gtest.h>

using namespace kivo::components;
using kivo::api::AssessmentType;
using kivo::api::AvailableAssessmentValue;

namespace {

std::vector<AvailableAssessmentValue> fiveValues() {
    std::vector<AvailableAssessmentValue> v;
    for (int i = 1; i <= 5; ++i)
        v.push_back({.id = 100 + i, .description = "d" + std::to_string(i), .assessmentId = 9,
                     .value = "v" + std::to_string(i), .assessmentValueImage = ""});
    return v;
}

// Dragging the video slider: one seek at a time, the last wanted position next.
TEST(AnswerRules, DragSeeksKeepOneOutstandingAndTheLastPositionWins) {
    SeekThrottle t;
    EXPECT_FALSE(t.outstanding());
    EXPECT_EQ(t.want(1000), std::optional<std::int64_t>(1000));
    EXPECT_TRUE(t.outstanding());
    EXPECT_EQ(t.want(2000), std::nullopt);
    EXPECT_EQ(t.want(3000), std::nullopt);  // 2 s is skipped
    EXPECT_EQ(t.landed(), std::optional<std::int64_t>(3000));
    EXPECT_TRUE(t.outstanding());
    EXPECT_EQ(t.landed(), std::nullopt);
    EXPECT_FALSE(t.outstanding());
    EXPECT_EQ(t.want(4000), std::optional<std::int64_t>(4000));
    t.reset();  // the release seeks on its own
    EXPECT_FALSE(t.outstanding());
    EXPECT_EQ(t.want(5000), std::optional<std::int64_t>(5000));
}

TEST(AnswerRules, EachTypeGetsItsControl) {
    const std::vector<std::pair<AssessmentType, QString>> cases = {
        {AssessmentType::dropdown, "DropDownValues"},
        {AssessmentType::videoSlider, "VideoSliderValues"},
        {AssessmentType::multipleChoice, "MultipleChoiceValues"},
        {AssessmentType::discreteSlider, "DiscreteSliderValues"},
    };
    for (const auto& [type, name] : cases) {
        EXPECT_EQ(answerControlFor(type), name);
        // QML sees the type by its enumerator name.
        EXPECT_EQ(answerControlForName(QString::fromStdString(kivo::platform::enumName(type))), name);
    }
    EXPECT_EQ(answerControlForName("Drop-down"), QString());
    EXPECT_EQ(answerControlForName(""), QString());
}

TEST(AnswerRules, SpacingsAndPicturesFollowTheScreenHeight) {
    struct Case { double h; double top; double control; QSizeF image; };
    const Case cases[] = {
        {669.9, 8, 24, {375, 235}},
        {670, 32, 36, {430, 280}},
        {844, 32, 36, {430, 280}},
        {568, 8, 24, {375, 235}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inputTopSpacing(c.h), c.top) << c.h;
        EXPECT_EQ(inputControlSpacing(c.h), c.control) << c.h;
        EXPECT_EQ(discreteImageSize(c.h), c.image) << c.h;
    }
}

TEST(AnswerRules, ActionIsASpinnerWhileSubmittingAndAbsentWithoutAnAction) {
    struct Case { const char* status; bool hasAction; ActionView view; };
    const Case cases[] = {
        {"initial", true, ActionView::button},   {"initial", false, ActionView::none},
        {"inProgress", true, ActionView::spinner}, {"inProgress", false, ActionView::spinner},
        {"failure", true, ActionView::button},   {"success", true, ActionView::button},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inputActionView(c.status, c.hasAction), c.view) << c.status << c.hasAction;
}

TEST(AnswerRules, DiscreteSliderShowsAndReportsByPosition) {
    const auto values = fiveValues();
    EXPECT_EQ(discretePosition(1, 5), 0);
    EXPECT_EQ(discretePosition(4.9, 5), 3);
    EXPECT_EQ(discretePosition(5, 5), 4);
    EXPECT_EQ(discretePosition(9, 5), 4);
    EXPECT_EQ(discretePosition(0, 5), 0);
    EXPECT_EQ(discretePosition(1, 0), std::nullopt);

    EXPECT_EQ(discreteAnswer(values, 4), "v4");
    EXPECT_EQ(discreteAnswer(values, 1), "v1");
    EXPECT_EQ(discreteAnswer(values, 5.0), "v5");
    EXPECT_EQ(discreteAnswer(values, 0), std::nullopt);
    EXPECT_EQ(discreteAnswer(values, 6), std::nullopt);
    EXPECT_EQ(discreteAnswer({}, 1), std::nullopt);
}

TEST(AnswerRules, VideoSliderCountsWholeSeconds) {
    EXPECT_EQ(videoSliderMax(12800), 12);
    EXPECT_EQ(videoSliderMax(12000), 12);
    EXPECT_EQ(videoSliderMax(999), 0);
    EXPECT_EQ(videoSliderMax(-1), 0);
    EXPECT_EQ(videoSliderAnswer(7), "7");
    EXPECT_EQ(videoSliderAnswer(7.6), "7");
    EXPECT_EQ(videoSliderAnswer(0), "0");
    EXPECT_EQ(videoSliderSecond(12), 12);
}

TEST(AnswerRules, DropDownOpeningSelectsAndClosingKeepsTheSelection) {
    const auto values = fiveValues();
    DropDownSelection s;
    s = dropDownExpansion(values, 0, true, s);
    EXPECT_EQ(s, (DropDownSelection{101, "v1", "v1"}));
    s = dropDownExpansion(values, 0, false, s);  // closed: nothing reported, selection kept
    EXPECT_EQ(s, (DropDownSelection{101, "v1", std::nullopt}));
    s = dropDownExpansion(values, 0, true, s);  // opened again: reported again
    EXPECT_EQ(s.report, "v1");
    s = dropDownExpansion(values, 0, false, s);  // another panel opens: the first closes ...
    s = dropDownExpansion(values, 2, true, s);   // ... and the new one is selected
    EXPECT_EQ(s, (DropDownSelection{103, "v3", "v3"}));
    s = dropDownExpansion(values, 7, true, s);
    EXPECT_EQ(s, (DropDownSelection{103, "v3", std::nullopt}));
}

TEST(AnswerRules, MultipleChoiceStartsWithAGivenSelectionAndLaysOutByVideo) {
    EXPECT_EQ(initialChoice(std::string("2")), "2");
    EXPECT_EQ(initialChoice(std::string("")), std::nullopt);
    EXPECT_EQ(initialChoice(std::nullopt), std::nullopt);
    EXPECT_EQ(choiceColumns(""), 1);
    EXPECT_EQ(choiceColumns("http://x/v.mp4"), 2);
}

TEST(AnswerRules, ColoursFallBackWhenTheHostSetsNone) {
    AnswerPalette p;
    p.assessments = QColor(0xFF3E66B9u);
    p.kivoBlack = QColor(0xFF4F4F4Fu);
    p.kivoBeige = QColor(0xFFF9F7F4u);
    EXPECT_EQ(sliderColors(p), (SliderColors{QColor(0xFFF6E0A6u), p.assessments, p.assessments}));
    EXPECT_EQ(choiceStyle(true, p), (ChoiceStyle{Qt::white, p.assessments, 2, p.assessments}));
    EXPECT_EQ(choiceStyle(false, p), (ChoiceStyle{Qt::white, p.kivoBlack, 0, Qt::transparent}));
    EXPECT_EQ(dropDownBackground(true, p), p.kivoBeige);
    EXPECT_EQ(dropDownBackground(false, p), p.kivoBeige);

    p.sliderInputColor = QColor(Qt::red);
    p.sliderInputBackgroundColor = QColor(Qt::green);
    p.sliderInputIconColor = QColor(Qt::blue);
    EXPECT_EQ(sliderColors(p), (SliderColors{Qt::green, Qt::red, Qt::blue}));

    p.assessmentInputButtonActivated = QColor(Qt::yellow);
    p.assessmentInputButtonDeactivated = QColor(Qt::gray);
    EXPECT_EQ(choiceStyle(true, p), (ChoiceStyle{Qt::yellow, p.assessments, 0, Qt::transparent}));
    EXPECT_EQ(choiceStyle(false, p), (ChoiceStyle{Qt::gray, p.kivoBlack, 0, Qt::transparent}));

    p.assessmentInputDropdownActivated = QColor(Qt::cyan);
    p.assessmentInputDropdownDeactivated = QColor(Qt::magenta);
    EXPECT_EQ(dropDownBackground(true, p), QColor(Qt::cyan));
    EXPECT_EQ(dropDownBackground(false, p), QColor(Qt::magenta));
}

TEST(AnswerRules, PaletteComesFromTheThemeMapWithMissingKeysUnset) {
    const QVariantMap colors = {{"assessments", QColor(Qt::red)},
                                {"sliderInputColor", QColor(Qt::blue)}};
    const AnswerPalette p = answerPaletteFrom(colors);
    EXPECT_EQ(p.assessments, QColor(Qt::red));
    EXPECT_EQ(p.sliderInputColor, QColor(Qt::blue));
    EXPECT_FALSE(p.sliderInputBackgroundColor.has_value());
    EXPECT_FALSE(p.assessmentInputButtonActivated.has_value());
}

}  // namespace

#pragma once
// The run of an assessment series as a value, with its transitions as plain functions (the
// notifier AssessmentSeries applies them) and the texts of the screen (series_screens.h
// turns a state into the screen's view).

#include "kivo_components/common_widgets/enums.h"

#include "assessments_repository/assessments_repository.h"
#include "kivo_api/models/assessments/assessment_models.h"
#include "platform/record.h"

#include <QString>

#include <boost/describe.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kivo::components {

struct AssessmentSeriesState {
    KIVO_RECORD(AssessmentSeriesState)
    assessments::AssessmentInfo assessmentInfo{};
    api::Assessment currentAssessment{};
    std::int64_t totalQuestions = 0;
    std::int64_t currentNumberQuestion = 1;
    // Answer per assessment, keyed by the assessment id in decimal.
    std::map<std::string, std::string> answers{};
    std::string currentAnswerQuestion{};
    std::vector<api::Assessment> assessmentsSerie{};
    FormSubmissionStatus status = FormSubmissionStatus::initial;

    // Every question has an answer.
    bool isValid() const { return static_cast<std::int64_t>(answers.size()) == totalQuestions; }

    struct Changes {
        std::optional<std::map<std::string, std::string>> answers{};
        std::optional<std::string> currentAnswerQuestion{};
        std::optional<api::Assessment> currentAssessment{};
        std::optional<std::int64_t> currentNumberQuestion{};
        std::optional<FormSubmissionStatus> status{};
    };
    AssessmentSeriesState copyWith(const Changes& c) const;

    bool operator==(const AssessmentSeriesState&) const = default;
};
BOOST_DESCRIBE_STRUCT(AssessmentSeriesState, (),
                      (assessmentInfo, currentAssessment, totalQuestions, currentNumberQuestion,
                       answers, currentAnswerQuestion, assessmentsSerie, status))

// The start of a run: the first entry of the categories (in order, flattened) whose serieId
// is `serieId`, at question 1 with no answers. No such entry gives a run without questions.
AssessmentSeriesState initialSeriesState(const std::vector<assessments::AssessmentCategory>& categories,
                                         std::int64_t serieId);

// The control reported `value`: it becomes the current question's answer.
AssessmentSeriesState withAnswer(const AssessmentSeriesState& s, const std::string& value);
// "Continue": the next question, with its earlier answer if it still has one. Nothing past
// the last question.
AssessmentSeriesState nextQuestion(const AssessmentSeriesState& s);
// Back: the previous question, dropping the answer of the question left. Nothing before the
// first question.
AssessmentSeriesState previousQuestion(const AssessmentSeriesState& s);

// What the action button does in this state.
enum class SeriesAction { none, next, submit };
SeriesAction seriesAction(const AssessmentSeriesState& s);

// The submission values of the answers (one text per assessment id).
api::AssessmentValues seriesValues(const AssessmentSeriesState& s);

QString seriesQuestionTitle(std::int64_t n, std::int64_t m);
// Back on this question closes the series screen (question 1) instead of going back a question.
inline bool seriesBackCloses(std::int64_t n) { return n < 2; }
QString seriesActionText(std::int64_t n, std::int64_t m);


}  // namespace kivo::components

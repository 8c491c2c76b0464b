#pragma once
// The run of an assessment series as a value, with its transitions as plain functions (the
// notifier AssessmentSeries applies them) and the screen's rules (QML singleton KivoSeries).
//
//   KivoSeries.questionTitle(n, m)        "QUESTION n/m"
//   KivoSeries.actionText(n, m)           "Complete" on the last question, else "Continue"
//   KivoSeries.actionEnabled(answer)      an answer is there
//   KivoSeries.backCloses(n)              back closes the screen (question 1) instead of
//                                         going to the previous question
//   KivoSeries.isEmpty(m)                 a series without questions
//   KivoSeries.formStatus(name)           the FormStatus of a status name

#include "kivo_components/common_widgets/enums.h"

#include "assessments_repository/assessments_repository.h"
#include "kivo_api/models/assessments/assessment_models.h"
#include "platform/record.h"

#include <QObject>
#include <QQmlEngine>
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

class SeriesRulesBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(KivoSeries)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString questionTitle(qint64 n, qint64 m) { return seriesQuestionTitle(n, m); }
    Q_INVOKABLE static QString actionText(qint64 n, qint64 m) { return seriesActionText(n, m); }
    Q_INVOKABLE static bool actionEnabled(const QString& answer) { return !answer.isEmpty(); }
    Q_INVOKABLE static bool backCloses(qint64 n) { return seriesBackCloses(n); }
    Q_INVOKABLE static bool isEmpty(qint64 m) { return m <= 0; }
    Q_INVOKABLE static kivo::components::FormStatus::Value formStatus(const QString& name);
};

}  // namespace kivo::components

#pragma once
// The series flow's holder: assessmentSeriesProvider(serieId), one run per series id,
// discarded when the series screen goes (auto-dispose).
//
//   state: AssessmentSeriesState; operations (the series screens' models call them):
//     addAnswer(value)          the control reported a value
//     setNextAssessment()       "Continue"
//     setPreviousAssessment()   back (drops the answer of the question left)
//     submitAnswers()           "Complete"
//     pressAction()             the action button: next or submit, by the state
//     back()                    back: the previous question, or on question 1 the series
//                               screen closes
//     leave()                   closes the series screen ("Leave Anyway")
//     leaveCompletion()         "See All Assessments" of the completion dialog
//
// A successful submission opens the completion dialog while the series screen is there.
//
// A submission outlives the screen: when it succeeds after the screen went, the list is
// still invalidated and the submitted assessment still counted.

#include "kivo_components/features/assessment_series/series_state.h"

#include "state/container.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>

namespace kivo::components {

class AssessmentSeries : public state::Notifier<AssessmentSeriesState> {
public:
    AssessmentSeriesState build(const std::int64_t& serieId);

    void addAnswer(std::optional<std::string> value);
    void setNextAssessment();
    void setPreviousAssessment();
    // One request with every answer; success invalidates the list and counts one submitted
    // assessment, failure keeps the answers for a retry.
    QCoro::Task<> submitAnswers();
    // What the action button does: nothing without an answer or while submitting, the
    // submission once every question is answered, else the next question.
    QCoro::Task<> pressAction();
    void back();
    void leave();
    // Back to the list when it is below, else the dialog and the series screen close.
    void leaveCompletion();

    std::int64_t serieId() const { return serieId_; }

private:
    std::int64_t serieId_ = 0;
};

inline const state::NotifierProviderFamily<AssessmentSeries, std::int64_t> assessmentSeriesProvider{
    "assessmentSeriesProvider"};


}  // namespace kivo::components

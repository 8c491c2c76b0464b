#pragma once
// Sending a set of answers, shared by the series and the single assessment.

#include "kivo_api/models/assessments/assessment_models.h"

#include "state/container.h"

#include <QCoro/QCoroTask>

namespace kivo::components {

// Posts the answers for the user of the module keys; true when the backend took them. The
// handle and values are held by value, so the caller's screen (and holder) may go meanwhile.
QCoro::Task<bool> postAssessmentAnswers(state::Ref ref, api::AssessmentValues values);

// What follows a successful submission, also when the screen has gone: the list refreshes and
// one submitted assessment is counted.
void afterAssessmentSubmission(const state::Ref& ref);

}  // namespace kivo::components

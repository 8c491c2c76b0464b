#pragma once
// One assessment by its id, shared by the assessment screens and the relief flow's
// assessment page.
//
//   getAssessmentProvider(id)   async: the assessment (getAssessment of the repository)

#include "kivo_api/models/assessments/assessment_models.h"
#include "state/container.h"

#include <QCoro/QCoroTask>

#include <cstdint>

namespace kivo::components {

QCoro::Task<api::Assessment> fetchAssessment(state::Ref ref, const std::int64_t& assessmentId);

inline const state::FutureProviderFamily<std::int64_t, api::Assessment> getAssessmentProvider{
    "getAssessmentProvider", fetchAssessment};

}  // namespace kivo::components

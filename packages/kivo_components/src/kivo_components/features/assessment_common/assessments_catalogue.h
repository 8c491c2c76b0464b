#pragma once
// The user's assessment catalogue, shared by the assessment features: the list shows it,
// the series starts from its entry, the single assessment finds the next one in it, and
// every submission refreshes it.
//
//   assessmentsProvider   the user's categories (getAssessmentCategories of the repository);
//                         recomputed when the user id changes and invalidated after every
//                         successful submission

#include "assessments_repository/assessments_repository.h"

#include "state/container.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kivo::components {

using AssessmentCategories = std::vector<assessments::AssessmentCategory>;

// The build of assessmentsProvider: watches only the user id, reads the repository.
QCoro::Task<AssessmentCategories> fetchAssessmentCategories(state::Ref ref);

inline const state::FutureProvider<AssessmentCategories> assessmentsProvider{
    "assessmentsProvider", fetchAssessmentCategories};

}  // namespace kivo::components

#pragma once
// The assessments repository of the current REST client: a new repository for every new
// client (so for every change of the module keys), kept for the module's life.

#include "assessments_repository/assessments_repository.h"

#include "state/container.h"

#include <memory>

namespace kivo::components {

using AssessmentsRepositoryPtr = std::shared_ptr<const assessments::AssessmentsRepository>;

AssessmentsRepositoryPtr buildAssessmentsRepository(state::Ref& ref);

inline const state::Provider<AssessmentsRepositoryPtr> assessmentsRepositoryProvider{
    "assessmentsRepositoryProvider", buildAssessmentsRepository, {.keepAlive = true}};

}  // namespace kivo::components

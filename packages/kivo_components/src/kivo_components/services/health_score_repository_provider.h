#pragma once
// healthScoreRepositoryProvider (plain, auto-dispose) holds the health score repository; each
// operation takes the envelope client of its moment (envelopeClientProvider), so it follows
// new keys.

#include "health_score_repository/health_score_repository.h"

#include "state/container.h"

#include <memory>

namespace kivo::components {

using HealthScoreRepositoryPtr = std::shared_ptr<const health_score::IHealthScoreRepository>;

HealthScoreRepositoryPtr buildHealthScoreRepository(state::Ref& ref);

inline const state::Provider<HealthScoreRepositoryPtr> healthScoreRepositoryProvider{
    "healthScoreRepositoryProvider", buildHealthScoreRepository};

}  // namespace kivo::components

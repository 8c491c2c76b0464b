#pragma once
// The prescriptions repository of the current REST client: a new repository for every new
// client (so for every change of the module keys), kept for the module's life.

#include "prescriptions_repository/prescriptions_repository.h"

#include "state/container.h"

#include <memory>

namespace kivo::components {

using PrescriptionsRepositoryPtr = std::shared_ptr<const prescriptions::PrescriptionsRepository>;

PrescriptionsRepositoryPtr buildPrescriptionsRepository(state::Ref& ref);

inline const state::Provider<PrescriptionsRepositoryPtr> prescriptionsRepositoryProvider{
    "prescriptionsRepositoryProvider", buildPrescriptionsRepository, {.keepAlive = true}};

}  // namespace kivo::components

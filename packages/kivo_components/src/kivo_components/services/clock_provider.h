#pragma once

#include "platform/timing/clock.h"

#include "state/container.h"

#include <memory>

namespace kivo::components {

// The module's one clock for the countdowns that screens keep themselves (the prescription
// preview, the workout session's phase and coming-up screens); tests put a manual clock here.
inline const state::Provider<std::shared_ptr<platform::Clock>> clockProvider{
    "clockProvider",
    [](state::Ref&) -> std::shared_ptr<platform::Clock> { return std::make_shared<platform::SteadyClock>(); },
    {.keepAlive = true}};

}  // namespace kivo::components

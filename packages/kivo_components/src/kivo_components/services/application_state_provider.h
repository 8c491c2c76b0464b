#pragma once

#include "platform/services/application_state.h"

#include "state/container.h"

#include <memory>

namespace kivo::components {

// The module's one application state (active, behind another window, in the background):
// the video controllers, the timed exercise and the workout session's sounds follow it.
// Tests put an ApplicationState of their own here and call setState().
inline const state::Provider<std::shared_ptr<platform::ApplicationState>> applicationStateProvider{
    "applicationStateProvider",
    [](state::Ref&) { return platform::followApplicationState(); },
    {.keepAlive = true}};

}  // namespace kivo::components

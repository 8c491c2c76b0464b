#pragma once

#include "platform/services/platform_services.h"

#include "state/container.h"

namespace kivo::components {

// The platform's orientation, status-bar and close services; the host code overrides it.
inline const state::Provider<platform::PlatformServices*> platformServicesProvider{
    "platformServicesProvider", [](state::Ref&) -> platform::PlatformServices* { return nullptr; },
    {.keepAlive = true}};

}  // namespace kivo::components

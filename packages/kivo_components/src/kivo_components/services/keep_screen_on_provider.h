#pragma once

#include "kivo_components/services/platform_services_provider.h"

#include "platform/services/keep_screen_on.h"

#include "state/container.h"

#include <memory>

namespace kivo::components {

// The module's keep-screen-on requests, counted over the platform services; exitSDK
// releases them all.
inline const state::Provider<std::shared_ptr<platform::KeepScreenOn>> keepScreenOnProvider{
    "keepScreenOnProvider",
    [](state::Ref& ref) {
        return std::make_shared<platform::KeepScreenOn>(ref.watch(platformServicesProvider));
    },
    {.keepAlive = true}};

}  // namespace kivo::components

#pragma once
// The module's holder wiring: the platform overrides of its container.

#include "kivo_module/kivo_module.h"

namespace kivo::module {

std::vector<state::Override> moduleOverrides(platform::MethodChannel& channel,
                                             platform::PlatformServices& services,
                                             const ModuleOptions& options);

}  // namespace kivo::module

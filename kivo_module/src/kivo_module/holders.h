#pragma once
// The module's holder wiring: platform overrides and the holders screens watch from QML.

#include "kivo_module/kivo_module.h"

namespace kivo::module {

std::vector<state::Override> moduleOverrides(platform::MethodChannel& channel,
                                             platform::PlatformServices& services,
                                             const ModuleOptions& options);

// Makes every screen-facing holder visible to QML (once per process).
void registerModuleHolders();

}  // namespace kivo::module

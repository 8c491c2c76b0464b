#pragma once
// For C++ code beside a C host (tests, a C++ shell around the C interface): the KivoModule
// behind a kivo_module handle.

#include "host/kivo_module.h"

namespace kivo::module {
class KivoModule;
}

// Null for a null handle.
kivo::module::KivoModule* kivo_module_object(kivo_module* module);

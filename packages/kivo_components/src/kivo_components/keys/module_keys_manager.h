#pragma once
// The holders of the module keys and of the selected workout id, both kept for the module's
// life. ModuleKeysManager is the only writer of the keys.

#include "kivo_components/keys/module_keys.h"

#include "state/container.h"

#include <cstdint>
#include <optional>

namespace kivo::components {

class ModuleKeysManager : public state::Notifier<ModuleKeys> {
public:
    ModuleKeys build() { return ModuleKeys{}; }
    // Throws ConfigurationError (a dashboard item that is not text) before anything changes.
    void updateModuleKeys(const ModuleKeysUpdate& update);
};

class SelectedWorkoutId : public state::Notifier<std::optional<std::int64_t>> {
public:
    std::optional<std::int64_t> build() { return std::nullopt; }
    void set(std::optional<std::int64_t> id) { setState(id); }
};

inline const state::NotifierProvider<ModuleKeysManager> moduleKeysManagerProvider{
    "moduleKeysManagerProvider", {.keepAlive = true}};

inline const state::NotifierProvider<SelectedWorkoutId> selectedWorkoutIdProvider{
    "selectedWorkoutIdProvider", {.keepAlive = true}};

}  // namespace kivo::components

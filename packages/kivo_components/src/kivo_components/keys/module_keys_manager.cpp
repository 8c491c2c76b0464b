#include "kivo_components/keys/module_keys_manager.h"

namespace kivo::components {

void ModuleKeysManager::updateModuleKeys(const ModuleKeysUpdate& update) {
    ModuleKeys next = applyUpdate(state(), update);
    setState(std::move(next));
    if (update.workoutId) ref().read(selectedWorkoutIdProvider.notifier()).set(update.workoutId);
}

}  // namespace kivo::components

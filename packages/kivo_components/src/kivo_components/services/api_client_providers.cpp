#include "kivo_components/services/api_client_providers.h"

#include "kivo_components/keys/module_keys_manager.h"

namespace kivo::components {

std::shared_ptr<api::KivoApi> buildApiClient(state::Ref& ref) {
    const ModuleKeys keys = ref.watch(moduleKeysManagerProvider);
    return std::make_shared<api::KivoApi>(keys.apiKey, keys.apiBaseUrl);
}

std::shared_ptr<api::EnvelopeClient> buildEnvelopeClient(state::Ref& ref) {
    // Read once: the client keeps these keys until it is dropped.
    const ModuleKeys keys = ref.read(moduleKeysManagerProvider);
    return std::make_shared<api::EnvelopeClient>(keys.apiKey, keys.apiBaseUrl);
}

}  // namespace kivo::components

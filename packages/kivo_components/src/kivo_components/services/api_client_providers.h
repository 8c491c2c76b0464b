#pragma once
// The two REST clients. A new KivoApi replaces the previous one at every change of the module
// keys; the envelope client keeps the key and base URL of the moment it was created. A base
// URL that cannot be parsed makes reading either holder throw std::invalid_argument.

#include "kivo_api/envelope_client.h"
#include "kivo_api/kivo_api.h"

#include "state/container.h"

#include <memory>

namespace kivo::components {

std::shared_ptr<api::KivoApi> buildApiClient(state::Ref& ref);
std::shared_ptr<api::EnvelopeClient> buildEnvelopeClient(state::Ref& ref);

inline const state::Provider<std::shared_ptr<api::KivoApi>> apiClientProvider{
    "apiClientProvider", buildApiClient, {.keepAlive = true}};

inline const state::Provider<std::shared_ptr<api::EnvelopeClient>> envelopeClientProvider{
    "envelopeClientProvider", buildEnvelopeClient};

}  // namespace kivo::components

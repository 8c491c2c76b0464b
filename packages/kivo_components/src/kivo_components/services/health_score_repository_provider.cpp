#include "kivo_components/services/health_score_repository_provider.h"

#include "kivo_components/services/api_client_providers.h"

namespace kivo::components {

HealthScoreRepositoryPtr buildHealthScoreRepository(state::Ref& ref) {
    // Reading needs only the container: once it is gone, read throws and the operation
    // fails like any other.
    return std::make_shared<const health_score::HealthScoreRepository>(
        [ref]() -> std::shared_ptr<const api::EnvelopeClient> {
            return ref.read(envelopeClientProvider);
        });
}

}  // namespace kivo::components

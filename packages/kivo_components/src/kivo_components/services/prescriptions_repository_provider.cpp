#include "kivo_components/services/prescriptions_repository_provider.h"

#include "kivo_components/services/api_client_providers.h"

namespace kivo::components {

PrescriptionsRepositoryPtr buildPrescriptionsRepository(state::Ref& ref) {
    return std::make_shared<const prescriptions::PrescriptionsRepository>(ref.watch(apiClientProvider));
}

}  // namespace kivo::components

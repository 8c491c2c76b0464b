#include "kivo_components/features/relief/relief_providers.h"

#include "kivo_components/services/api_client_providers.h"

namespace kivo::components {

relief::ApiClientPtr reliefApiClient(state::Ref& ref) { return ref.watch(apiClientProvider); }

}  // namespace kivo::components

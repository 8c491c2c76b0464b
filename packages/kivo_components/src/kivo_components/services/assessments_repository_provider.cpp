#include "kivo_components/services/assessments_repository_provider.h"

#include "kivo_components/services/api_client_providers.h"

namespace kivo::components {

AssessmentsRepositoryPtr buildAssessmentsRepository(state::Ref& ref) {
    return std::make_shared<const assessments::AssessmentsRepository>(ref.watch(apiClientProvider));
}

}  // namespace kivo::components

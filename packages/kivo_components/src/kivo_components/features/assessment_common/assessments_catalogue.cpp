#include "kivo_components/features/assessment_common/assessments_catalogue.h"

#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/assessments_repository_provider.h"

namespace kivo::components {

QCoro::Task<AssessmentCategories> fetchAssessmentCategories(state::Ref ref) {
    const std::string userId = ref.watch(moduleKeysManagerProvider.select(&ModuleKeys::userId));
    // Held by value: a new configuration may replace the holder's repository meanwhile.
    const AssessmentsRepositoryPtr repository = ref.read(assessmentsRepositoryProvider);
    AssessmentCategories categories = co_await repository->getAssessmentCategories(userId);
    co_return categories;
}

}  // namespace kivo::components

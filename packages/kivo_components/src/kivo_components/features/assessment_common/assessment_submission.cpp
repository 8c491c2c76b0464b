#include "kivo_components/features/assessment_common/assessment_submission.h"

#include "kivo_components/features/assessment_common/assessments_catalogue.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/services/assessments_repository_provider.h"

namespace kivo::components {

QCoro::Task<bool> postAssessmentAnswers(state::Ref ref, api::AssessmentValues values) {
    try {
        const auto repository = ref.read(assessmentsRepositoryProvider);
        const std::string userId = ref.read(moduleKeysManagerProvider).userId;
        co_await repository->submitAssessmentValue(userId, values);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

void afterAssessmentSubmission(const state::Ref& ref) {
    try {
        ref.invalidate(assessmentsProvider);
        ref.read(usageDataManagerProvider.notifier()).incrementAssessmentsSubmitted();
    } catch (const state::DisposedError&) {
        // The whole container went away meanwhile: nobody is left to tell.
    }
}

}  // namespace kivo::components

#include "kivo_components/features/assessment_common/assessment_by_id.h"

#include "kivo_components/services/assessments_repository_provider.h"

namespace kivo::components {

QCoro::Task<api::Assessment> fetchAssessment(state::Ref ref, const std::int64_t& assessmentId) {
    const std::int64_t id = assessmentId;
    const auto repository = ref.read(assessmentsRepositoryProvider);
    auto assessment = co_await repository->getAssessment(id);
    co_return assessment;
}

}  // namespace kivo::components

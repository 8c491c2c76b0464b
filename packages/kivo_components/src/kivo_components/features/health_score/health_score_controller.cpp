#include "kivo_components/features/health_score/health_score_controller.h"

#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/health_score_repository_provider.h"

#include <string>

namespace kivo::components {

using health_score::HealthScoreState;
using health_score::UserBodyFlag;

QCoro::Task<HealthScoreState> HealthScoreController::build() {
    // The handle, not `this`, decides whether this build still counts after each answer.
    const state::Ref ref = this->ref();
    const std::string userId = ref.watch(moduleKeysManagerProvider.select(&ModuleKeys::userId));
    const HealthScoreRepositoryPtr repository = ref.watch(healthScoreRepositoryProvider);

    const std::int64_t score = co_await repository->getUserHealthScore(userId);
    if (!ref.mounted()) throw state::DisposedError("the health score was left or rebuilt");
    std::vector<UserBodyFlag> flags = co_await repository->getUserBodyFlags(userId);
    // A build that a newer one replaced must not leave its lists behind.
    if (!ref.mounted()) throw state::DisposedError("the health score was left or rebuilt");

    originalUserBodyFlags_ = flags;
    shortList_ = health_score::shortListOf(flags);
    HealthScoreState result{.score = score,
                            .userBodyFlags = shortList_,
                            .totalBodyFlags = static_cast<std::int64_t>(flags.size())};
    co_return result;
}

void HealthScoreController::setList(bool showAll) {
    // Only over settled data: a recomputation in flight brings its own lists.
    if (!mounted() || state().status() != state::DisplayState::Data) return;
    const HealthScoreState* current = state().dataOrNull();
    if (!current) return;
    setData(HealthScoreState{.score = current->score,
                             .userBodyFlags = showAll ? originalUserBodyFlags_ : shortList_,
                             .totalBodyFlags = current->totalBodyFlags});
}

}  // namespace kivo::components

#include "kivo_components/features/health_score/health_score_models.h"

namespace kivo::health_score {

std::vector<UserBodyFlag> shortListOf(const std::vector<UserBodyFlag>& flags) {
    constexpr std::size_t kCollapsedFrom = 5;
    constexpr std::size_t kCollapsedLength = 3;
    if (flags.size() < kCollapsedFrom) return flags;
    return {flags.begin(), flags.begin() + kCollapsedLength};
}

}  // namespace kivo::health_score

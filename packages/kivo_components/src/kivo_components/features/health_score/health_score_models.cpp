#include "kivo_components/features/health_score/health_score_models.h"

#include "kivo_api/json_read.h"

namespace kivo::health_score {

namespace json = api::json;

UserBodyFlag UserBodyFlag::fromJson(const ordered_json& j) {
    json::requireObject(j);
    UserBodyFlag f;
    f.bodySegmentId = json::readInt(j, "body_segment_id");
    f.status = json::readString(j, "status");
    f.label = json::readString(j, "label");
    return f;
}

ordered_json UserBodyFlag::toJson() const {
    return {{"body_segment_id", bodySegmentId}, {"status", status}, {"label", label}};
}

std::vector<UserBodyFlag> shortListOf(const std::vector<UserBodyFlag>& flags) {
    constexpr std::size_t kCollapsedFrom = 5;
    constexpr std::size_t kCollapsedLength = 3;
    if (flags.size() < kCollapsedFrom) return flags;
    return {flags.begin(), flags.begin() + kCollapsedLength};
}

}  // namespace kivo::health_score

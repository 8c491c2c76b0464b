#include "health_score_repository/user_body_flag.h"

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

}  // namespace kivo::health_score

#include "health_score_repository/user_body_flag.h"

#include "kivo_api/json_record.h"

namespace kivo::health_score {

namespace json = api::json;

UserBodyFlag UserBodyFlag::fromJson(const ordered_json& j) { return json::readRecord<UserBodyFlag>(j); }

ordered_json UserBodyFlag::toJson() const { return json::writeRecord(*this); }

}  // namespace kivo::health_score

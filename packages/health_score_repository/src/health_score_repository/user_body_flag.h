#pragma once
// One body segment's traffic-light flag as the backend sends it.

#include "platform/record.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace kivo::health_score {

using ordered_json = nlohmann::ordered_json;

struct UserBodyFlag {
    KIVO_RECORD(UserBodyFlag)
    std::int64_t bodySegmentId = 0;
    std::string status{};  // "RED", "GREEN", "YELLOW" are the known values
    std::string label{};   // the body segment's name as shown

    // Throws api::JsonReadError naming the key.
    static UserBodyFlag fromJson(const ordered_json& json);
    ordered_json toJson() const;
    std::string toString() const { return platform::toText(*this); }
    bool operator==(const UserBodyFlag&) const = default;
};
BOOST_DESCRIBE_STRUCT(UserBodyFlag, (), (bodySegmentId, status, label))

}  // namespace kivo::health_score

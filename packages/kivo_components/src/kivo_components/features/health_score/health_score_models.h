#pragma once
// The health score's records: one body segment's traffic-light flag as the backend sends it,
// and what the health score screen holds (the score, the flags listed now, how many exist).

#include "platform/record.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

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

struct HealthScoreState {
    KIVO_RECORD(HealthScoreState)
    std::int64_t score = 0;
    std::vector<UserBodyFlag> userBodyFlags{};  // the short or the full list
    std::int64_t totalBodyFlags = 0;            // all flags of the user

    std::string toString() const { return platform::toText(*this); }
    bool operator==(const HealthScoreState&) const = default;
};
BOOST_DESCRIBE_STRUCT(HealthScoreState, (), (score, userBodyFlags, totalBodyFlags))

// The flags listed while the list is collapsed: all of them below five, else the first three.
std::vector<UserBodyFlag> shortListOf(const std::vector<UserBodyFlag>& flags);

}  // namespace kivo::health_score

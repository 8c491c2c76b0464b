#pragma once
// What the health score screen holds: the score, the flags listed now, how many exist.

#include "health_score_repository/user_body_flag.h"

#include "platform/record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::health_score {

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

#pragma once
// The usage counters handed to the host when the module closes.

#include "kivo_api/json_record.h"
#include "platform/record.h"

#include <boost/describe.hpp>

#include <optional>
#include <string>

namespace kivo::api {

struct UsageData {
    KIVO_RECORD(UsageData)
    int assessmentsStarted = 0;
    int assessmentsSubmitted = 0;
    int exercisesViewed = 0;  // nothing counts it, but it is part of the report
    int workoutsStarted = 0;
    int workoutsCompleted = 0;

    // The host reads the counters under their member names.
    static constexpr bool kJsonKeysAsNamed = true;

    // The counters that copyWith replaces; unset ones are kept.
    struct Changes {
        std::optional<int> assessmentsStarted{};
        std::optional<int> assessmentsSubmitted{};
        std::optional<int> workoutsStarted{};
        std::optional<int> workoutsCompleted{};
    };

    // The five keys in field order.
    platform::ordered_json toMap() const;
    // Compact JSON text of toMap(): {"assessmentsStarted":0,...,"workoutsCompleted":0}.
    std::string toJson() const;
    UsageData copyWith(const Changes& changes) const;
    // "UsageData(assessmentsStarted: 0, assessmentsSubmitted: 0, ...)"
    std::string toString() const;
    bool operator==(const UsageData&) const = default;
};
BOOST_DESCRIBE_STRUCT(UsageData, (),
                      (assessmentsStarted, assessmentsSubmitted, exercisesViewed, workoutsStarted,
                       workoutsCompleted))

}  // namespace kivo::api

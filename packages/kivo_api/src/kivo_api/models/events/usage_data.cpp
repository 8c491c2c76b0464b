#include "kivo_api/models/events/usage_data.h"

namespace kivo::api {

platform::ordered_json UsageData::toMap() const { return json::writeRecord(*this); }

std::string UsageData::toJson() const { return toMap().dump(); }

UsageData UsageData::copyWith(const Changes& c) const {
    return {
        .assessmentsStarted = c.assessmentsStarted.value_or(assessmentsStarted),
        .assessmentsSubmitted = c.assessmentsSubmitted.value_or(assessmentsSubmitted),
        .exercisesViewed = exercisesViewed,
        .workoutsStarted = c.workoutsStarted.value_or(workoutsStarted),
        .workoutsCompleted = c.workoutsCompleted.value_or(workoutsCompleted),
    };
}

std::string UsageData::toString() const { return platform::toText(*this); }

}  // namespace kivo::api

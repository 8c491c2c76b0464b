#pragma once
// An event posted to the backend at each usage count.

#include "platform/record.h"

#include <boost/describe.hpp>

#include <optional>
#include <string>

namespace kivo::api {

struct UserEvent {
    KIVO_RECORD(UserEvent)
    std::string userId{};
    std::string name{};
    std::optional<std::string> refType{};
    std::optional<std::string> refId{};
    std::optional<platform::ordered_json> properties{};  // a JSON object when present

    // All five keys, always, absent values as null:
    // {"user_id":…,"name":…,"ref_type":…,"ref_id":…,"properties":…}
    platform::ordered_json toJson() const;

    // Identity is the user, the name and the reference; properties are payload.
    bool operator==(const UserEvent& other) const {
        return userId == other.userId && name == other.name && refType == other.refType &&
               refId == other.refId;
    }
};
// Described over the compared fields only, so that text form, hash and equality agree.
BOOST_DESCRIBE_STRUCT(UserEvent, (), (userId, name, refType, refId))

}  // namespace kivo::api

#include "kivo_api/models/events/user_event.h"

namespace kivo::api {

// Written by hand: the description leaves out `properties` (it is payload, not identity), so
// a derived writer would drop it.
platform::ordered_json UserEvent::toJson() const {
    using platform::ordered_json;
    return {{"user_id", userId},
            {"name", name},
            {"ref_type", refType ? ordered_json(*refType) : ordered_json(nullptr)},
            {"ref_id", refId ? ordered_json(*refId) : ordered_json(nullptr)},
            {"properties", properties ? *properties : ordered_json(nullptr)}};
}

}  // namespace kivo::api

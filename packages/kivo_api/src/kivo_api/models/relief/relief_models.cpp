#include "kivo_api/models/relief/relief_models.h"

namespace kivo::api {

using namespace json;

const char* pageTypeJsonValue(PageType type) {
    switch (type) {
        case PageType::assessment: return "Assessment";
        case PageType::prescription: return "Prescription";
        case PageType::infographic: return "Infographic";
    }
    return "";
}

PageType pageTypeFromJson(const ordered_json& value) {
    if (value.is_null()) failMissing("type");
    if (!value.is_string()) failType("type", "a string", value);
    const auto& text = value.get_ref<const std::string&>();
    for (auto type : {PageType::assessment, PageType::prescription, PageType::infographic})
        if (text == pageTypeJsonValue(type)) return type;
    throw JsonReadError("Key \"type\" has an unknown value \"" + text + "\"");
}

std::string pageTypeText(PageType type) { return "PageType." + platform::enumName(type); }

Page Page::fromJson(const ordered_json& j) {
    requireObject(j);
    const ordered_json* type = member(j, "type");
    if (!type) failMissing("type");
    return {.type = pageTypeFromJson(*type), .id = readInt(j, "id")};
}

ordered_json Page::toJson() const { return {{"type", pageTypeJsonValue(type)}, {"id", id}}; }

ReliefResponse ReliefResponse::fromJson(const ordered_json& j) {
    requireObject(j);
    std::optional<Page> page;
    if (const ordered_json* p = member(j, "page")) {
        try {
            page = Page::fromJson(*p);
        } catch (const JsonReadError& e) {
            failNested("page", e);
        }
    }
    return {.nodeId = readOptionalInt(j, "node_id"), .page = std::move(page)};
}

ordered_json ReliefResponse::toJson() const {
    return {{"node_id", nodeId ? ordered_json(*nodeId) : ordered_json(nullptr)},
            {"page", page ? page->toJson() : ordered_json(nullptr)}};
}

}  // namespace kivo::api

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

Page Page::fromJson(const ordered_json& j) { return readRecord<Page>(j); }

ordered_json Page::toJson() const { return writeRecord(*this); }

ReliefResponse ReliefResponse::fromJson(const ordered_json& j) { return readRecord<ReliefResponse>(j); }

ordered_json ReliefResponse::toJson() const { return writeRecord(*this); }

}  // namespace kivo::api

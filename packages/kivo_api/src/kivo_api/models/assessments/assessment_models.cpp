#include "kivo_api/models/assessments/assessment_models.h"

namespace kivo::api {

using namespace json;

namespace {
ordered_json optionalJson(const std::optional<std::int64_t>& v) {
    return v ? ordered_json(*v) : ordered_json(nullptr);
}
ordered_json optionalJson(const std::optional<std::string>& v) {
    return v ? ordered_json(*v) : ordered_json(nullptr);
}
template <typename T>
ordered_json listJson(const std::vector<T>& items) {
    ordered_json out = ordered_json::array();
    for (const auto& item : items) out.push_back(item.toJson());
    return out;
}
}  // namespace

const char* assessmentTypeJsonValue(AssessmentType type) {
    switch (type) {
        case AssessmentType::dropdown: return "Drop-down";
        case AssessmentType::videoSlider: return "Video-Slider";
        case AssessmentType::multipleChoice: return "Multiple Choice";
        case AssessmentType::discreteSlider: return "Discrete slider";
    }
    return "";
}

AssessmentType assessmentTypeFromJson(const ordered_json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        for (auto type : {AssessmentType::dropdown, AssessmentType::videoSlider,
                          AssessmentType::multipleChoice, AssessmentType::discreteSlider})
            if (text == assessmentTypeJsonValue(type)) return type;
        throw JsonReadError("Key \"assessment_type\" has an unknown value \"" + text + "\"");
    }
    if (value.is_null()) failMissing("assessment_type");
    failType("assessment_type", "a string", value);
}

AvailableAssessmentValue AvailableAssessmentValue::fromJson(const ordered_json& j) {
    requireObject(j);
    return {
        .id = readInt(j, "id"),
        .description = readString(j, "description"),
        .assessmentId = readInt(j, "assessment_id"),
        .value = readString(j, "value"),
        .assessmentValueImage = readString(j, "assessment_value_image", ""),
    };
}

ordered_json AvailableAssessmentValue::toJson() const {
    return {{"id", id},
            {"description", description},
            {"assessment_id", assessmentId},
            {"value", value},
            {"assessment_value_image", assessmentValueImage}};
}

Assessment Assessment::fromJson(const ordered_json& j) {
    requireObject(j);
    const ordered_json* type = member(j, "assessment_type");
    if (!type) failMissing("assessment_type");
    return {
        .id = readInt(j, "id"),
        .partnerId = readInt(j, "partner_id"),
        .label = readString(j, "label"),
        .assessmentThumbnail = readString(j, "assessment_thumbnail", ""),
        .assessmentVideo = readString(j, "assessment_video", ""),
        .assessmentType = assessmentTypeFromJson(*type),
        .assessmentSeriesId = readOptionalInt(j, "assessment_series_id"),
        .assessmentCategoryId = readOptionalInt(j, "assessment_category_id"),
        .cues = readStringList(j, "cues"),
        .description = readString(j, "description"),
        .availableAssessmentValues =
            readList<AvailableAssessmentValue>(j, "available_assessment_values"),
        .isBilateral = readBool(j, "is_bilateral"),
        .hasUserData = false,
        .assessmentQuestion = readString(j, "assessment_question", ""),
        .answeringDirections = readString(j, "answering_directions", ""),
        .subAssessmentOrder = readInt(j, "sub_assessment_order", 0),
        .primaryAssessmentId = readOptionalInt(j, "primary_assessment_id"),
    };
}

ordered_json Assessment::toJson() const {
    return {{"id", id},
            {"partner_id", partnerId},
            {"label", label},
            {"assessment_thumbnail", assessmentThumbnail},
            {"assessment_video", assessmentVideo},
            {"assessment_type", assessmentTypeJsonValue(assessmentType)},
            {"assessment_series_id", optionalJson(assessmentSeriesId)},
            {"assessment_category_id", optionalJson(assessmentCategoryId)},
            {"cues", cues},
            {"description", description},
            {"available_assessment_values", listJson(availableAssessmentValues)},
            {"is_bilateral", isBilateral},
            {"assessment_question", assessmentQuestion},
            {"answering_directions", answeringDirections},
            {"sub_assessment_order", subAssessmentOrder},
            {"primary_assessment_id", optionalJson(primaryAssessmentId)}};
}

Assessment Assessment::copyWith(bool newHasUserData) const {
    Assessment copy = *this;
    copy.hasUserData = newHasUserData;
    return copy;
}

UserAssessmentValue UserAssessmentValue::fromJson(const ordered_json& j) {
    requireObject(j);
    return {
        .id = readInt(j, "id"),
        .userId = readString(j, "user_id"),
        .kivoUserId = readInt(j, "kivo_user_id"),
        .partnerId = readInt(j, "partner_id"),
        .assessmentId = readInt(j, "assessment_id"),
        .value = readOptionalString(j, "value"),
        .leftValue = readOptionalString(j, "left_value"),
        .rightValue = readOptionalString(j, "right_value"),
    };
}

ordered_json UserAssessmentValue::toJson() const {
    return {{"id", id},
            {"user_id", userId},
            {"kivo_user_id", kivoUserId},
            {"partner_id", partnerId},
            {"assessment_id", assessmentId},
            {"value", optionalJson(value)},
            {"left_value", optionalJson(leftValue)},
            {"right_value", optionalJson(rightValue)}};
}

AssessmentSerie AssessmentSerie::fromJson(const ordered_json& j) {
    requireObject(j);
    return {
        .id = readInt(j, "id"),
        .name = readString(j, "name"),
        .order = readInt(j, "order", 0),
        .description = readString(j, "description"),
        .thumbnailUrl = readString(j, "thumbnail_url"),
    };
}

ordered_json AssessmentSerie::toJson() const {
    return {{"id", id},
            {"name", name},
            {"order", order},
            {"description", description},
            {"thumbnail_url", thumbnailUrl}};
}

AssessmentCategory AssessmentCategory::fromJson(const ordered_json& j) {
    requireObject(j);
    return {
        .id = readInt(j, "id"),
        .name = readString(j, "name"),
        .order = readInt(j, "order", 0),
        .assessmentSeries = readList<AssessmentSerie>(j, "assessment_series"),
    };
}

ordered_json AssessmentCategory::toJson() const {
    return {{"id", id},
            {"name", name},
            {"order", order},
            {"assessment_series", listJson(assessmentSeries)}};
}

AssessmentsDimensions AssessmentsDimensions::fromJson(const ordered_json& j) {
    requireObject(j);
    return {
        .assessmentSeries = readList<AssessmentSerie>(j, "assessment_series"),
        .assessmentCategories = readList<AssessmentCategory>(j, "assessment_categories"),
    };
}

ordered_json AssessmentsDimensions::toJson() const {
    return {{"assessment_series", listJson(assessmentSeries)},
            {"assessment_categories", listJson(assessmentCategories)}};
}

ordered_json assessmentValuesToJson(const AssessmentValues& values) {
    ordered_json out = ordered_json::object();
    for (const auto& [id, value] : values) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            out[std::to_string(id)] = *text;
        } else {
            const auto& sided = std::get<SidedAssessmentValue>(value);
            out[std::to_string(id)] = {{"left_value", sided.leftValue},
                                       {"right_value", sided.rightValue}};
        }
    }
    return out;
}

}  // namespace kivo::api

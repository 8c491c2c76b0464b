#include "kivo_api/models/assessments/assessment_models.h"

namespace kivo::api {

using namespace json;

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
    return readRecord<AvailableAssessmentValue>(j);
}

ordered_json AvailableAssessmentValue::toJson() const { return writeRecord(*this); }

Assessment Assessment::fromJson(const ordered_json& j) {
    requireObject(j);
    // Its type is asked for before any other key.
    if (!member(j, "assessment_type")) failMissing("assessment_type");
    return readRecord<Assessment>(j);
}

ordered_json Assessment::toJson() const { return writeRecord(*this); }

Assessment Assessment::copyWith(bool newHasUserData) const {
    Assessment copy = *this;
    copy.hasUserData = newHasUserData;
    return copy;
}

UserAssessmentValue UserAssessmentValue::fromJson(const ordered_json& j) {
    return readRecord<UserAssessmentValue>(j);
}

ordered_json UserAssessmentValue::toJson() const { return writeRecord(*this); }

AssessmentSerie AssessmentSerie::fromJson(const ordered_json& j) { return readRecord<AssessmentSerie>(j); }

ordered_json AssessmentSerie::toJson() const { return writeRecord(*this); }

AssessmentCategory AssessmentCategory::fromJson(const ordered_json& j) {
    return readRecord<AssessmentCategory>(j);
}

ordered_json AssessmentCategory::toJson() const { return writeRecord(*this); }

AssessmentsDimensions AssessmentsDimensions::fromJson(const ordered_json& j) {
    return readRecord<AssessmentsDimensions>(j);
}

ordered_json AssessmentsDimensions::toJson() const { return writeRecord(*this); }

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

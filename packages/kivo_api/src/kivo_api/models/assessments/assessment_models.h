#pragma once
// Wire records of the assessments endpoints: readers fail the whole record on a missing
// required key or a value of another JSON type; writers keep the table's key order. Both are
// derived from the descriptions (json_record.h).

#include "kivo_api/json_read.h"
#include "kivo_api/json_record.h"
#include "platform/record.h"

#include <boost/describe.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace kivo::api {

enum class AssessmentType { dropdown, videoSlider, multipleChoice, discreteSlider };
BOOST_DESCRIBE_ENUM(AssessmentType, dropdown, videoSlider, multipleChoice, discreteSlider)

// "Drop-down", "Video-Slider", "Multiple Choice", "Discrete slider".
const char* assessmentTypeJsonValue(AssessmentType type);
// Exactly those texts, letter case and blanks included; anything else throws JsonReadError.
AssessmentType assessmentTypeFromJson(const ordered_json& value);
inline AssessmentType jsonValueFrom(const ordered_json& value, std::type_identity<AssessmentType>) {
    return assessmentTypeFromJson(value);
}
inline ordered_json toJsonValue(AssessmentType type) { return assessmentTypeJsonValue(type); }

struct AvailableAssessmentValue {
    KIVO_RECORD(AvailableAssessmentValue)
    std::int64_t id = 0;
    std::string description{};
    std::int64_t assessmentId = 0;
    std::string value{};
    std::string assessmentValueImage{};

    static constexpr json::FieldRule kJsonRules[] = {{"assessmentValueImage", json::Field::defaulted}};

    static AvailableAssessmentValue fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const AvailableAssessmentValue&) const = default;
};
BOOST_DESCRIBE_STRUCT(AvailableAssessmentValue, (),
                      (id, description, assessmentId, value, assessmentValueImage))

struct Assessment {
    KIVO_RECORD(Assessment)
    std::int64_t id = 0;
    std::int64_t partnerId = 0;
    std::string label{};
    std::string assessmentThumbnail{};
    std::string assessmentVideo{};
    AssessmentType assessmentType = AssessmentType::dropdown;
    std::optional<std::int64_t> assessmentSeriesId{};
    std::optional<std::int64_t> assessmentCategoryId{};
    std::vector<std::string> cues{};
    std::string description{};
    std::vector<AvailableAssessmentValue> availableAssessmentValues{};
    bool isBilateral = false;
    bool hasUserData = false;  // set by the repository; never read or written as JSON
    std::string assessmentQuestion{};
    std::string answeringDirections{};
    std::int64_t subAssessmentOrder = 0;
    std::optional<std::int64_t> primaryAssessmentId{};

    static constexpr json::FieldRule kJsonRules[] = {
        {"assessmentThumbnail", json::Field::defaulted}, {"assessmentVideo", json::Field::defaulted},
        {"hasUserData", json::Field::skipped},           {"assessmentQuestion", json::Field::defaulted},
        {"answeringDirections", json::Field::defaulted}, {"subAssessmentOrder", json::Field::defaulted},
    };

    static Assessment fromJson(const ordered_json& json);
    ordered_json toJson() const;
    Assessment copyWith(bool hasUserData) const;
    bool operator==(const Assessment&) const = default;
};
BOOST_DESCRIBE_STRUCT(Assessment, (),
                      (id, partnerId, label, assessmentThumbnail, assessmentVideo, assessmentType,
                       assessmentSeriesId, assessmentCategoryId, cues, description,
                       availableAssessmentValues, isBilateral, hasUserData, assessmentQuestion,
                       answeringDirections, subAssessmentOrder, primaryAssessmentId))

struct UserAssessmentValue {
    KIVO_RECORD(UserAssessmentValue)
    std::int64_t id = 0;
    std::string userId{};
    std::int64_t kivoUserId = 0;
    std::int64_t partnerId = 0;
    std::int64_t assessmentId = 0;
    std::optional<std::string> value{};
    std::optional<std::string> leftValue{};
    std::optional<std::string> rightValue{};

    static UserAssessmentValue fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const UserAssessmentValue&) const = default;
};
BOOST_DESCRIBE_STRUCT(UserAssessmentValue, (),
                      (id, userId, kivoUserId, partnerId, assessmentId, value, leftValue,
                       rightValue))

struct AssessmentSerie {
    KIVO_RECORD(AssessmentSerie)
    std::int64_t id = 0;
    std::string name{};
    std::int64_t order = 0;
    std::string description{};
    std::string thumbnailUrl{};

    static constexpr json::FieldRule kJsonRules[] = {{"order", json::Field::defaulted}};

    static AssessmentSerie fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const AssessmentSerie&) const = default;
};
BOOST_DESCRIBE_STRUCT(AssessmentSerie, (), (id, name, order, description, thumbnailUrl))

// Wire form; the repository has a domain record of the same name.
struct AssessmentCategory {
    KIVO_RECORD(AssessmentCategory)
    std::int64_t id = 0;
    std::string name{};
    std::int64_t order = 0;
    std::vector<AssessmentSerie> assessmentSeries{};

    static constexpr json::FieldRule kJsonRules[] = {{"order", json::Field::defaulted}};

    static AssessmentCategory fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const AssessmentCategory&) const = default;
};
BOOST_DESCRIBE_STRUCT(AssessmentCategory, (), (id, name, order, assessmentSeries))

struct AssessmentsDimensions {
    KIVO_RECORD(AssessmentsDimensions)
    std::vector<AssessmentSerie> assessmentSeries{};
    std::vector<AssessmentCategory> assessmentCategories{};

    static AssessmentsDimensions fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const AssessmentsDimensions&) const = default;
};
BOOST_DESCRIBE_STRUCT(AssessmentsDimensions, (), (assessmentSeries, assessmentCategories))

// One answer per side of a two-sided (bilateral) assessment.
struct SidedAssessmentValue {
    KIVO_RECORD(SidedAssessmentValue)
    std::string leftValue{};
    std::string rightValue{};
    bool operator==(const SidedAssessmentValue&) const = default;
};
BOOST_DESCRIBE_STRUCT(SidedAssessmentValue, (), (leftValue, rightValue))

using AssessmentValue = std::variant<std::string, SidedAssessmentValue>;
// Submission values keyed by assessment id.
using AssessmentValues = std::map<std::int64_t, AssessmentValue>;

// {"<id>": "answer"} or {"<id>": {"left_value": "...", "right_value": "..."}}.
ordered_json assessmentValuesToJson(const AssessmentValues& values);

}  // namespace kivo::api

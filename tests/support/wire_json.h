#pragma once
// Builders of the backend's wire JSON for test servers: the envelopes, the assessment records
// and the body segment flags, keys in the backend's order. Values a test does not care about get plain defaults;
// a test adds or overrides keys on the result (`a["assessment_question"] = "..."`).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kivo::test::wire {

using ordered_json = nlohmann::ordered_json;

// {"result": <result>}, as every endpoint answers.
inline std::string envelope(const ordered_json& result) { return ordered_json{{"result", result}}.dump(); }

inline ordered_json nullable(const std::optional<std::int64_t>& v) {
    return v ? ordered_json(*v) : ordered_json(nullptr);
}

struct Assessment {
    std::int64_t id = 1;
    std::string label = "A";
    std::string type = "Drop-down";
    std::optional<std::int64_t> seriesId{};
    std::string description = "d";
    ordered_json values = ordered_json::array();
    ordered_json cues = ordered_json::array();
    bool bilateral = false;
    std::optional<std::string> thumbnail{};  // written only when set
    std::optional<std::string> video{};      // written only when set
    std::optional<std::string> question{};   // written only when set
};

inline ordered_json assessment(const Assessment& a) {
    ordered_json j{{"id", a.id}, {"partner_id", 1}, {"label", a.label}};
    if (a.thumbnail) j["assessment_thumbnail"] = *a.thumbnail;
    if (a.video) j["assessment_video"] = *a.video;
    j["assessment_type"] = a.type;
    j["assessment_series_id"] = nullable(a.seriesId);
    j["cues"] = a.cues;
    j["description"] = a.description;
    j["available_assessment_values"] = a.values;
    j["is_bilateral"] = a.bilateral;
    if (a.question) j["assessment_question"] = *a.question;
    return j;
}

// One of an assessment's available answers.
inline ordered_json assessmentValue(std::int64_t id, std::int64_t assessmentId, const std::string& description,
                                    const std::string& value,
                                    const std::optional<std::string>& image = std::nullopt) {
    ordered_json j{{"id", id}, {"description", description}, {"assessment_id", assessmentId}, {"value", value}};
    if (image) j["assessment_value_image"] = *image;
    return j;
}

inline ordered_json serie(std::int64_t id, const std::string& name, std::int64_t order,
                          const std::string& description, const std::string& thumbnail) {
    return {{"id", id}, {"name", name}, {"order", order}, {"description", description}, {"thumbnail_url", thumbnail}};
}

inline ordered_json category(std::int64_t id, const std::string& name, std::int64_t order,
                             const ordered_json& series) {
    return {{"id", id}, {"name", name}, {"order", order}, {"assessment_series", series}};
}

// A user's stored answer to one assessment.
inline ordered_json userValue(std::int64_t assessmentId, const std::string& userId, const std::string& value = "1") {
    return {{"id", 100 + assessmentId}, {"user_id", userId},        {"kivo_user_id", 1},
            {"partner_id", 1},          {"assessment_id", assessmentId}, {"value", value}};
}

// {"success": true, "result": <result>}, as the envelope client's endpoints answer.
inline std::string successEnvelope(const ordered_json& result) {
    return ordered_json{{"success", true}, {"result", result}}.dump();
}

// The user's body segment flags from (label, status) pairs, segment ids 1, 2, ... in order.
inline ordered_json bodyFlags(const std::vector<std::pair<std::string, std::string>>& flags) {
    ordered_json out = ordered_json::array();
    std::int64_t id = 1;
    for (const auto& [label, status] : flags)
        out.push_back({{"body_segment_id", id++}, {"status", status}, {"label", label}});
    return out;
}

}  // namespace kivo::test::wire

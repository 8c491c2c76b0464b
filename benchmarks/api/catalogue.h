#pragma once
// A synthetic assessments catalogue response of a given size.

#include "kivo_api/json_read.h"

#include <string>

namespace kivo::bench {

inline api::ordered_json catalogueEntry(int id, int seriesId) {
    api::ordered_json values = api::ordered_json::array();
    for (int v = 0; v < 4; ++v)
        values.push_back({{"id", id * 10 + v},
                          {"description", "Answer number " + std::to_string(v)},
                          {"assessment_id", id},
                          {"value", std::to_string(v)},
                          {"assessment_value_image", "https://cdn.example.org/values/" +
                                                         std::to_string(id) + "/" +
                                                         std::to_string(v) + ".png"}});
    return {{"id", id},
            {"partner_id", 3},
            {"label", "Assessment " + std::to_string(id)},
            {"assessment_thumbnail", "https://cdn.example.org/thumbs/" + std::to_string(id) + ".png"},
            {"assessment_video", "https://cdn.example.org/videos/" + std::to_string(id) + ".mp4"},
            {"assessment_type", "Discrete slider"},
            {"assessment_series_id", seriesId},
            {"assessment_category_id", 1},
            {"cues", {"Keep your back straight", "Breathe out on the way up"}},
            {"description", "Stand with your feet hip-width apart and lower slowly."},
            {"available_assessment_values", values},
            {"is_bilateral", id % 2 == 0},
            {"assessment_question", "How far did you get?"},
            {"answering_directions", "Pick the answer that fits best"},
            {"sub_assessment_order", id % 5},
            {"primary_assessment_id", nullptr}};
}

// {"result":[…]} of at least `bytes` bytes.
inline std::string catalogueBody(std::size_t bytes) {
    api::ordered_json result = api::ordered_json::array();
    std::size_t size = 0;
    for (int id = 1; size < bytes; ++id) {
        auto entry = catalogueEntry(id, id / 10);
        size += entry.dump().size() + 1;
        result.push_back(std::move(entry));
    }
    return api::ordered_json{{"result", result}}.dump();
}

}  // namespace kivo::bench

#include "relief_flow/relief_flow.h"

#include <stdexcept>

namespace kivo::relief {

std::string answerText(const ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out += ", ";
            first = false;
            out += key + ": " + answerText(member);
        }
        return out + "}";
    }
    if (value.is_array()) {
        std::string out = "[";
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ", ";
            first = false;
            out += answerText(element);
        }
        return out + "]";
    }
    return value.dump();
}

ReliefAnswers withAnswers(ReliefAnswers answers, const ordered_json& values) {
    if (values.is_null()) return answers;
    if (!values.is_object())
        throw std::invalid_argument("relief answers must be an object keyed by assessment id, not " +
                                    values.dump());
    for (const auto& [key, value] : values.items()) answers[key] = answerText(value);
    return answers;
}

std::optional<std::int64_t> currentNode(const ReliefFlowValue& value) {
    const ReliefResponse* last = value.dataOrNull();
    if (!last) return std::nullopt;
    return last->nodeId;
}

ReliefFlowView reliefFlowView(const ReliefFlowValue& value) {
    if (value.isLoading()) return {ReliefScreen::loading, 0};
    if (value.hasError()) return {ReliefScreen::error, 0};
    const ReliefResponse& response = *value.dataOrNull();
    if (!response.nodeId) return {ReliefScreen::success, 0};
    if (!response.page) return {ReliefScreen::error, 0};
    switch (response.page->type) {
    case PageType::assessment: return {ReliefScreen::assessment, response.page->id};
    case PageType::prescription: return {ReliefScreen::prescription, response.page->id};
    case PageType::infographic: return {ReliefScreen::infographic, response.page->id};
    }
    return {ReliefScreen::error, 0};
}

}  // namespace kivo::relief

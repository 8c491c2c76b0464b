#include "platform/json_limits.h"

#include <string>

namespace kivo::platform {

namespace {

struct Scan {
    std::size_t depth = 0;
    std::size_t offset = 0;  // where the depth first passed the limit
    std::size_t line = 0;
    std::size_t column = 0;
};

Scan scan(std::string_view text, std::size_t stopAfter) {
    Scan out;
    std::size_t depth = 0;
    std::size_t line = 0;
    std::size_t lineStart = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > out.depth) {
                    out.depth = depth;
                    if (depth > stopAfter) {
                        out.offset = i;
                        out.line = line;
                        out.column = i - lineStart;
                        return out;
                    }
                }
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            case '\n':
                ++line;
                lineStart = i + 1;
                break;
            default: break;
        }
    }
    return out;
}

}  // namespace

std::size_t jsonNestingDepth(std::string_view text, std::size_t stopAfter) {
    return scan(text, stopAfter).depth;
}

nlohmann::ordered_json parseJson(std::string_view text) {
    const Scan s = scan(text, kMaxJsonDepth);
    if (s.depth > kMaxJsonDepth) {
        nlohmann::detail::position_t position;
        position.chars_read_total = s.offset + 1;
        position.chars_read_current_line = s.column + 1;
        position.lines_read = s.line;
        throw nlohmann::ordered_json::parse_error::create(
            101, position,
            "syntax error while parsing value - nested deeper than " +
                std::to_string(kMaxJsonDepth) + " levels",
            nullptr);
    }
    try {
        return nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::ordered_json::out_of_range& e) {
        // A number too large for a double ("1e999") is thrown as out_of_range, which readers
        // that expect parse errors would let escape (found by fuzzing): it is invalid input too.
        std::string message = e.what();
        if (const auto tag = message.find("] "); message.rfind("[json.exception", 0) == 0 &&
                                                  tag != std::string::npos)
            message.erase(0, tag + 2);
        throw nlohmann::ordered_json::parse_error::create(101, std::size_t(0), message, nullptr);
    }
}

}  // namespace kivo::platform

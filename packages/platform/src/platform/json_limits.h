#pragma once
// Limits on JSON from outside the module (host lines, configuration texts, backend bodies).
//
// nlohmann's parser survives any nesting, but copying, comparing or printing the parsed value
// recurses once per level: a hostile text nested 100 000 levels deep would overflow the stack
// later, far from the reader. Every reader of outside JSON parses through parseJson(), which
// refuses deeper texts before a value exists.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace kivo::platform {

// Deepest nesting of arrays and objects accepted from outside. The wire formats nest a
// handful of levels; 256 leaves room for any host theme and keeps a copy far from the
// end of the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// The nesting depth of a JSON text (0 for a scalar), counting brackets outside strings and
// stopping as soon as it passes `stopAfter`. For a text that is not valid JSON the figure
// only bounds what a parser could build.
std::size_t jsonNestingDepth(std::string_view text, std::size_t stopAfter = kMaxJsonDepth);

// ordered_json::parse with the depth limit: a text nested deeper than kMaxJsonDepth throws
// ordered_json::parse_error ("... nested deeper than 256 levels") like any other invalid text,
// so callers report it with their ordinary error. A number out of a double's range ("1e999")
// is a parse_error here too, not nlohmann's out_of_range.
nlohmann::ordered_json parseJson(std::string_view text);

}  // namespace kivo::platform

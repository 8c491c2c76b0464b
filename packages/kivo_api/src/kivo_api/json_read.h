#pragma once
// Strict readers for wire records: a required key that is missing, null or of another JSON
// type fails the whole record with JsonReadError naming the key. Integers must be JSON
// integers (12.0 and "12" fail).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kivo::api {

using ordered_json = nlohmann::ordered_json;

class JsonReadError : public std::runtime_error {
public:
    explicit JsonReadError(const std::string& message) : std::runtime_error(message) {}
};

namespace json {

// The most elements any list from the wire may have (templates, flags, assessments, answers,
// tags, ...). A longer one fails the whole read, so a count from the wire never turns into
// unbounded work in the screens that lay the rows out. Real catalogues stay far below it;
// the response body limit (16 MiB) alone would allow some 300 000 small rows.
inline constexpr std::size_t kMaxListRows = 20000;

// Throws JsonReadError when `array` (named `what`) has more than kMaxListRows elements.
void checkListRows(const ordered_json& array, const std::string& what);

// Name of a value's JSON type as the error texts show it ("integer", "float", "string", ...).
const char* typeName(const ordered_json& value);

// Parses JSON text; throws JsonReadError("Invalid JSON: ...") on a syntax error and on nesting
// deeper than platform::kMaxJsonDepth.
ordered_json parse(const std::string& text);

const ordered_json& requireObject(const ordered_json& value);
const ordered_json& requireArray(const ordered_json& value);

// The member, or nullptr when it is missing or null.
const ordered_json* member(const ordered_json& object, const char* key);
const ordered_json* member(const ordered_json& object, const std::string& key);

std::int64_t readInt(const ordered_json& object, const char* key);
std::int64_t readInt(const ordered_json& object, const char* key, std::int64_t fallback);
std::optional<std::int64_t> readOptionalInt(const ordered_json& object, const char* key);
std::string readString(const ordered_json& object, const char* key);
std::string readString(const ordered_json& object, const char* key, const std::string& fallback);
std::optional<std::string> readOptionalString(const ordered_json& object, const char* key);
bool readBool(const ordered_json& object, const char* key);
std::vector<std::string> readStringList(const ordered_json& object, const char* key);

// An integer value itself (not a member).
std::int64_t asInt(const ordered_json& value, const std::string& what);

// Reads a required array of objects with T::fromJson; a failing element names its index.
template <typename T>
std::vector<T> readList(const ordered_json& object, const char* key);

// Reads every element of an array value with T::fromJson.
template <typename T>
std::vector<T> readArray(const ordered_json& array, const std::string& what = "result");

[[noreturn]] void failMissing(const std::string& key);
[[noreturn]] void failType(const std::string& key, const char* expected, const ordered_json& found);
[[noreturn]] void failNested(const std::string& prefix, const JsonReadError& inner);

template <typename T>
std::vector<T> readArray(const ordered_json& array, const std::string& what) {
    if (!array.is_array()) failType(what, "an array", array);
    checkListRows(array, what);
    std::vector<T> out;
    out.reserve(array.size());
    std::size_t index = 0;
    for (const auto& element : array) {
        try {
            out.push_back(T::fromJson(element));
        } catch (const JsonReadError& e) {
            failNested(what + "[" + std::to_string(index) + "]", e);
        }
        ++index;
    }
    return out;
}

template <typename T>
std::vector<T> readList(const ordered_json& object, const char* key) {
    const ordered_json* value = member(object, key);
    if (!value) failMissing(key);
    return readArray<T>(*value, key);
}

}  // namespace json

}  // namespace kivo::api

#include "kivo_api/json_read.h"

#include "kivo_api/json_record.h"

#include "platform/json_limits.h"

#include <limits>

namespace kivo::api::json {

const char* typeName(const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::null: return "null";
        case ordered_json::value_t::boolean: return "boolean";
        case ordered_json::value_t::number_integer:
        case ordered_json::value_t::number_unsigned: return "integer";
        case ordered_json::value_t::number_float: return "float";
        case ordered_json::value_t::string: return "string";
        case ordered_json::value_t::array: return "array";
        case ordered_json::value_t::object: return "object";
        case ordered_json::value_t::binary: return "binary";
        case ordered_json::value_t::discarded: return "discarded";
    }
    return "unknown";
}

ordered_json parse(const std::string& text) {
    try {
        return platform::parseJson(text);
    } catch (const ordered_json::parse_error& e) {
        // Drop nlohmann's "[json.exception.parse_error.101] " tag.
        std::string message = e.what();
        const auto tag = message.find("] ");
        if (message.rfind("[json.exception", 0) == 0 && tag != std::string::npos)
            message.erase(0, tag + 2);
        throw JsonReadError("Invalid JSON: " + message);
    }
}

void failMissing(const std::string& key) {
    throw JsonReadError("Missing required key \"" + key + "\"");
}

void failType(const std::string& key, const char* expected, const ordered_json& found) {
    throw JsonReadError("Key \"" + key + "\" must be " + expected + ", found " + typeName(found));
}

void failNested(const std::string& prefix, const JsonReadError& inner) {
    // Turns 'Key "id" must ...' inside element 2 of "result" into 'Key "result[2].id" must ...'.
    std::string message = inner.what();
    const auto quote = message.find('"');
    if (quote != std::string::npos) {
        message.insert(quote + 1, prefix + ".");
    } else {
        message = prefix + ": " + message;
    }
    throw JsonReadError(message);
}

const ordered_json& requireObject(const ordered_json& value) {
    if (!value.is_object())
        throw JsonReadError(std::string("Expected a JSON object, found ") + typeName(value));
    return value;
}

const ordered_json& requireArray(const ordered_json& value) {
    if (!value.is_array())
        throw JsonReadError(std::string("Expected a JSON array, found ") + typeName(value));
    return value;
}

const ordered_json* member(const ordered_json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

const ordered_json* member(const ordered_json& object, const std::string& key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

std::int64_t asInt(const ordered_json& value, const std::string& what) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw JsonReadError("Key \"" + what + "\" is out of range");
        return value.get<std::int64_t>();
    }
    failType(what, "an integer", value);
}

std::int64_t readInt(const ordered_json& object, const char* key) {
    const ordered_json* value = member(object, key);
    if (!value) failMissing(key);
    return asInt(*value, key);
}

std::int64_t readInt(const ordered_json& object, const char* key, std::int64_t fallback) {
    const ordered_json* value = member(object, key);
    return value ? asInt(*value, key) : fallback;
}

std::optional<std::int64_t> readOptionalInt(const ordered_json& object, const char* key) {
    const ordered_json* value = member(object, key);
    if (!value) return std::nullopt;
    return asInt(*value, key);
}

std::string readString(const ordered_json& object, const char* key) {
    const ordered_json* value = member(object, key);
    if (!value) failMissing(key);
    if (!value->is_string()) failType(key, "a string", *value);
    return value->get<std::string>();
}

std::string readString(const ordered_json& object, const char* key, const std::string& fallback) {
    const ordered_json* value = member(object, key);
    if (!value) return fallback;
    if (!value->is_string()) failType(key, "a string", *value);
    return value->get<std::string>();
}

std::optional<std::string> readOptionalString(const ordered_json& object, const char* key) {
    const ordered_json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) failType(key, "a string", *value);
    return value->get<std::string>();
}

bool readBool(const ordered_json& object, const char* key) {
    const ordered_json* value = member(object, key);
    if (!value) failMissing(key);
    if (!value->is_boolean()) failType(key, "a boolean", *value);
    return value->get<bool>();
}

std::string snakeCase(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 4);
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z') {
            out.push_back('_');
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void checkListRows(const ordered_json& array, const std::string& what) {
    if (array.size() > kMaxListRows)
        throw JsonReadError("Too many elements in \"" + what + "\": " + std::to_string(array.size()) +
                            ", at most " + std::to_string(kMaxListRows) + " are read");
}

std::vector<std::string> readStringList(const ordered_json& object, const char* key) {
    const ordered_json* value = member(object, key);
    if (!value) failMissing(key);
    if (!value->is_array()) failType(key, "an array", *value);
    checkListRows(*value, key);
    std::vector<std::string> out;
    out.reserve(value->size());
    std::size_t index = 0;
    for (const auto& element : *value) {
        if (!element.is_string())
            failType(std::string(key) + "[" + std::to_string(index) + "]", "a string", element);
        out.push_back(element.get<std::string>());
        ++index;
    }
    return out;
}

}  // namespace kivo::api::json

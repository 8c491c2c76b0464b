#pragma once
// Readers and writers of wire records derived from their description (BOOST_DESCRIBE_STRUCT),
// with the rules of json_read.h:
//
//   every described member stands under its name in snake case (assessmentId: "assessment_id")
//   and is required: missing or null fails the record, as does a value of another JSON type
//   std::optional<X>      missing or null reads as none and is written as null
//   std::vector<Record>   an array of records, each read by Record::fromJson, written by toJson
//   described enums       read by jsonValueFrom(value, std::type_identity<E>{}) and written by
//                         toJsonValue(e), both found next to the enum
//
// What the description cannot say, a record lists in kJsonRules (by member name):
//
//   static constexpr json::FieldRule kJsonRules[] = {
//       {"assessmentThumbnail", json::Field::defaulted},  // missing or null: its default
//       {"hasUserData", json::Field::skipped},            // never read or written
//       {"prescribedExercises", json::Field::renamed, "prescribed_execises"},
//   };
//
// A record whose keys are its member names as they are says so with
//   static constexpr bool kJsonKeysAsNamed = true;
// Writers keep the description's member order.

#include "kivo_api/json_read.h"

#include "platform/record_traits.h"

#include <boost/describe.hpp>
#include <boost/mp11.hpp>

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kivo::api::json {

enum class Field { defaulted, skipped, renamed };

struct FieldRule {
    const char* member;
    Field field;
    const char* key = nullptr;  // Field::renamed: the key on the wire
};

// "assessmentValueImage" -> "assessment_value_image".
std::string snakeCase(std::string_view name);

namespace detail {

using platform::detail::is_optional;
using platform::detail::is_vector;

template <typename T>
concept HasRules = requires { T::kJsonRules; };
template <typename T>
concept KeysAsNamed = requires { requires T::kJsonKeysAsNamed; };

template <typename T>
using Members = boost::describe::describe_members<T, boost::describe::mod_public>;

// One described member as the wire has it.
struct FieldInfo {
    std::string key;
    bool defaulted = false;
    bool skipped = false;
};

template <typename T>
std::array<FieldInfo, boost::mp11::mp_size<Members<T>>::value> makeFields() {
    std::array<FieldInfo, boost::mp11::mp_size<Members<T>>::value> fields;
    std::size_t i = 0;
    std::size_t matched = 0;
    boost::mp11::mp_for_each<Members<T>>([&](auto d) {
        FieldInfo& f = fields[i++];
        f.key = KeysAsNamed<T> ? std::string(d.name) : snakeCase(d.name);
        if constexpr (HasRules<T>) {
            for (const FieldRule& rule : T::kJsonRules) {
                if (std::strcmp(rule.member, d.name) != 0) continue;
                ++matched;
                switch (rule.field) {
                case Field::defaulted: f.defaulted = true; break;
                case Field::skipped: f.skipped = true; break;
                case Field::renamed: f.key = rule.key; break;
                }
            }
        }
    });
    if constexpr (HasRules<T>) {
        if (matched != std::size(T::kJsonRules))
            throw std::logic_error(std::string("a JSON rule of ") + T::kRecordName + " names no member");
    }
    return fields;
}

// Made once per record type.
template <typename T>
const auto& fields() {
    static const auto made = makeFields<T>();
    return made;
}

template <typename V>
void readValue(const ordered_json& value, const std::string& key, V& out) {
    if constexpr (std::is_same_v<V, std::int64_t>) {
        out = asInt(value, key);
    } else if constexpr (std::is_same_v<V, bool>) {
        if (!value.is_boolean()) failType(key, "a boolean", value);
        out = value.get<bool>();
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (!value.is_string()) failType(key, "a string", value);
        out = value.get<std::string>();
    } else if constexpr (is_optional<V>::value) {
        readValue(value, key, out.emplace());
    } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
        if (!value.is_array()) failType(key, "an array", value);
        checkListRows(value, key);
        out.clear();
        out.reserve(value.size());
        std::size_t index = 0;
        for (const auto& element : value) {
            if (!element.is_string()) failType(key + "[" + std::to_string(index) + "]", "a string", element);
            out.push_back(element.get<std::string>());
            ++index;
        }
    } else if constexpr (is_vector<V>::value) {
        out = readArray<typename V::value_type>(value, key);
    } else if constexpr (std::is_enum_v<V>) {
        out = jsonValueFrom(value, std::type_identity<V>{});
    } else {
        // A nested record: its errors name the key they stand under.
        try {
            out = V::fromJson(value);
        } catch (const JsonReadError& e) {
            failNested(key, e);
        }
    }
}

template <typename V>
ordered_json writeValue(const V& v) {
    if constexpr (std::is_same_v<V, std::int64_t> || std::is_same_v<V, bool> || std::is_same_v<V, int> ||
                  std::is_same_v<V, std::string> || std::is_same_v<V, std::vector<std::string>>) {
        return ordered_json(v);
    } else if constexpr (is_optional<V>::value) {
        return v ? writeValue(*v) : ordered_json(nullptr);
    } else if constexpr (is_vector<V>::value) {
        ordered_json out = ordered_json::array();
        for (const auto& item : v) out.push_back(item.toJson());
        return out;
    } else if constexpr (std::is_enum_v<V>) {
        return toJsonValue(v);
    } else {
        return v.toJson();
    }
}

}  // namespace detail

// The record T from a JSON object, by its description and kJsonRules.
template <typename T>
T readRecord(const ordered_json& j) {
    requireObject(j);
    const auto& fields = detail::fields<T>();
    T out{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<detail::Members<T>>([&](auto d) {
        const detail::FieldInfo& f = fields[i++];
        if (f.skipped) return;
        auto& target = out.*d.pointer;
        using V = std::remove_cvref_t<decltype(target)>;
        const ordered_json* value = member(j, f.key.c_str());
        if (!value) {
            if constexpr (detail::is_optional<V>::value) return;
            if (f.defaulted) return;  // T{} holds the default
            failMissing(f.key);
        }
        detail::readValue(*value, f.key, target);
    });
    return out;
}

// The record as a JSON object: every member that is not skipped, in description order.
template <typename T>
ordered_json writeRecord(const T& record) {
    const auto& fields = detail::fields<T>();
    ordered_json out = ordered_json::object();
    std::size_t i = 0;
    boost::mp11::mp_for_each<detail::Members<T>>([&](auto d) {
        const detail::FieldInfo& f = fields[i++];
        if (f.skipped) return;
        out.emplace(f.key, detail::writeValue(record.*d.pointer));
    });
    return out;
}

}  // namespace kivo::api::json

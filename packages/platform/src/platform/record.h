#pragma once
// One field list per record (BOOST_DESCRIBE_STRUCT) gives its text form, its hash and its
// conversion to QVariant for QML. Works for nested records, optionals, vectors, maps,
// described enums and nlohmann JSON values.

#include "platform/record_traits.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <boost/describe.hpp>
#include <boost/mp11.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace kivo::platform {

using ordered_json = nlohmann::ordered_json;

namespace detail {
template <typename T>
const char* typeName();
}  // namespace detail

// The record's own name is given by the caller once, through this trait, or defaults to the
// unqualified type name the record declares with KIVO_RECORD_NAME.
template <typename T>
struct RecordName {
    static constexpr const char* value = T::kRecordName;
};

template <typename T>
std::string enumName(T v) {
    std::string out = "?";
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<T>>([&](auto d) {
        if (v == d.value) out = d.name;
    });
    return out;
}

// Text form of a value as it appears inside a record's text form.
template <typename T>
void appendText(std::ostringstream& os, const T& v);

template <typename T>
std::string toText(const T& v) {
    std::ostringstream os;
    appendText(os, v);
    return os.str();
}

template <typename T>
void appendText(std::ostringstream& os, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        os << (v ? "true" : "false");
    } else if constexpr (std::is_same_v<T, std::string>) {
        os << v;
    } else if constexpr (std::is_same_v<T, QString>) {
        os << v.toStdString();
    } else if constexpr (std::is_same_v<T, ordered_json> || std::is_same_v<T, nlohmann::json>) {
        os << v.dump();
    } else if constexpr (detail::is_optional<T>::value) {
        if (v)
            appendText(os, *v);
        else
            os << "null";
    } else if constexpr (detail::is_vector<T>::value) {
        os << '[';
        bool first = true;
        for (const auto& e : v) {
            if (!first) os << ", ";
            first = false;
            appendText(os, e);
        }
        os << ']';
    } else if constexpr (detail::is_map<T>::value) {
        os << '{';
        bool first = true;
        for (const auto& [k, e] : v) {
            if (!first) os << ", ";
            first = false;
            appendText(os, k);
            os << ": ";
            appendText(os, e);
        }
        os << '}';
    } else if constexpr (detail::is_described_enum<T>) {
        os << enumName(v);
    } else if constexpr (detail::is_described_struct<T>) {
        os << RecordName<T>::value << '(';
        bool first = true;
        boost::mp11::mp_for_each<
            boost::describe::describe_members<T, boost::describe::mod_any_access>>([&](auto d) {
            if (!first) os << ", ";
            first = false;
            os << d.name << ": ";
            appendText(os, v.*d.pointer);
        });
        os << ')';
    } else if constexpr (std::is_floating_point_v<T>) {
        std::ostringstream tmp;
        tmp << v;
        std::string s = tmp.str();
        // Whole doubles keep a ".0" so that 12.0 and 12 read differently.
        if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
        os << s;
    } else {
        os << v;
    }
}

// Hash over the described fields, in order.
template <typename T>
std::size_t hashValue(const T& v);

inline void hashCombine(std::size_t& seed, std::size_t h) {
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
std::size_t hashValue(const T& v) {
    if constexpr (std::is_same_v<T, ordered_json> || std::is_same_v<T, nlohmann::json>) {
        return std::hash<std::string>{}(v.dump());
    } else if constexpr (std::is_same_v<T, QString>) {
        return qHash(v);
    } else if constexpr (detail::is_optional<T>::value) {
        return v ? hashValue(*v) + 1 : 0;
    } else if constexpr (detail::is_vector<T>::value || detail::is_map<T>::value) {
        std::size_t seed = v.size();
        for (const auto& e : v) hashCombine(seed, hashValue(e));
        return seed;
    } else if constexpr (requires { std::tuple_size<T>::value; }) {
        std::size_t seed = 0;
        std::apply([&](const auto&... e) { (hashCombine(seed, hashValue(e)), ...); }, v);
        return seed;
    } else if constexpr (detail::is_described_struct<T>) {
        std::size_t seed = 0;
        boost::mp11::mp_for_each<
            boost::describe::describe_members<T, boost::describe::mod_any_access>>(
            [&](auto d) { hashCombine(seed, hashValue(v.*d.pointer)); });
        return seed;
    } else if constexpr (detail::is_described_enum<T>) {
        return std::hash<std::underlying_type_t<T>>{}(static_cast<std::underlying_type_t<T>>(v));
    } else {
        return std::hash<T>{}(v);
    }
}

QVariant jsonToVariant(const ordered_json& j);

// Conversion for QML: records become QVariantMaps keyed by field name, lists QVariantLists,
// absent values an invalid QVariant (undefined in QML), enums their name.
template <typename T>
QVariant toVariant(const T& v) {
    if constexpr (std::is_same_v<T, QVariant>) {
        return v;
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString>) {
        return QVariant(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return QVariant(QString::fromStdString(v));
    } else if constexpr (std::is_same_v<T, ordered_json>) {
        return jsonToVariant(v);
    } else if constexpr (detail::is_optional<T>::value) {
        return v ? toVariant(*v) : QVariant();
    } else if constexpr (detail::is_vector<T>::value) {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(v.size()));
        for (const auto& e : v) list.push_back(toVariant(e));
        return list;
    } else if constexpr (detail::is_map<T>::value) {
        QVariantMap map;
        for (const auto& [k, e] : v) map.insert(toVariant(k).toString(), toVariant(e));
        return map;
    } else if constexpr (detail::is_described_enum<T>) {
        return QString::fromStdString(enumName(v));
    } else if constexpr (detail::is_described_struct<T>) {
        QVariantMap map;
        boost::mp11::mp_for_each<
            boost::describe::describe_members<T, boost::describe::mod_any_access>>(
            [&](auto d) { map.insert(QString::fromLatin1(d.name), toVariant(v.*d.pointer)); });
        return map;
    } else if constexpr (std::is_integral_v<T>) {
        return QVariant::fromValue(static_cast<qint64>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        return QVariant(static_cast<double>(v));
    } else {
        return QVariant::fromValue(v);
    }
}

}  // namespace kivo::platform

// Declares the record's name for its text form: KIVO_RECORD(UsageData) inside the struct.
#define KIVO_RECORD(Name) static constexpr const char* kRecordName = #Name;

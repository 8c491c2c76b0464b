#pragma once
// fromVariant<T>: the way back from QML. Arguments of families and of notifier operations
// arrive as QVariants; records come as maps keyed by field name (the inverse of
// platform::toVariant). A value of the wrong kind throws std::invalid_argument naming it.

#include "platform/record.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <boost/describe.hpp>
#include <boost/mp11.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kivo::state {

namespace detail {
template <class T>
struct IsTuple : std::false_type {};
template <class... E>
struct IsTuple<std::tuple<E...>> : std::true_type {};
template <class A, class B>
struct IsTuple<std::pair<A, B>> : std::true_type {};

inline bool isAbsent(const QVariant& v) { return !v.isValid() || v.isNull(); }

[[noreturn]] inline void badVariant(const char* expected, const QVariant& v) {
    throw std::invalid_argument(std::string("expected ") + expected + ", got " +
                                (v.isValid() ? v.typeName() : "undefined") +
                                (v.isValid() ? " " + v.toString().toStdString() : ""));
}
}  // namespace detail

template <class T>
T fromVariant(const QVariant& v);

namespace detail {
template <class Tuple, std::size_t... I>
Tuple tupleFromList(const QVariantList& list, std::index_sequence<I...>) {
    return Tuple{fromVariant<std::tuple_element_t<I, Tuple>>(list.value(static_cast<qsizetype>(I)))...};
}
}  // namespace detail

template <class T>
T fromVariant(const QVariant& v) {
    using platform::detail::is_optional;
    using platform::detail::is_vector;
    if constexpr (std::is_same_v<T, QVariant>) {
        return v;
    } else if constexpr (is_optional<T>::value) {
        if (detail::isAbsent(v)) return std::nullopt;
        return fromVariant<typename T::value_type>(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.typeId() != QMetaType::Bool) detail::badVariant("a boolean", v);
        return v.toBool();
    } else if constexpr (std::is_integral_v<T>) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || detail::isAbsent(v) || d != static_cast<double>(static_cast<long long>(d)))
            detail::badVariant("a whole number", v);
        return static_cast<T>(v.toLongLong());
    } else if constexpr (std::is_floating_point_v<T>) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || detail::isAbsent(v)) detail::badVariant("a number", v);
        return static_cast<T>(d);
    } else if constexpr (std::is_same_v<T, QString>) {
        if (detail::isAbsent(v)) detail::badVariant("a text", v);
        return v.toString();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (detail::isAbsent(v)) detail::badVariant("a text", v);
        return v.toString().toStdString();
    } else if constexpr (std::is_same_v<T, platform::ordered_json>) {
        const auto doc = QJsonDocument::fromVariant(QVariantList{v});
        const auto text = doc.toJson(QJsonDocument::Compact).toStdString();
        return platform::ordered_json::parse(text).at(0);
    } else if constexpr (is_vector<T>::value) {
        if (!v.canConvert<QVariantList>() || detail::isAbsent(v)) detail::badVariant("a list", v);
        T out;
        for (const auto& e : v.toList()) out.push_back(fromVariant<typename T::value_type>(e));
        return out;
    } else if constexpr (detail::IsTuple<T>::value) {
        const auto list = v.toList();
        if (static_cast<std::size_t>(list.size()) != std::tuple_size_v<T>)
            detail::badVariant("a list of the key's parts", v);
        return detail::tupleFromList<T>(list, std::make_index_sequence<std::tuple_size_v<T>>{});
    } else if constexpr (platform::detail::is_described_enum<T>) {
        const auto name = v.toString().toStdString();
        std::optional<T> out;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<T>>([&](auto d) {
            if (name == d.name) out = d.value;
        });
        if (!out) detail::badVariant("an enumerator name", v);
        return *out;
    } else if constexpr (platform::detail::is_described_struct<T>) {
        if (!v.canConvert<QVariantMap>() || detail::isAbsent(v)) detail::badVariant("a record", v);
        const auto map = v.toMap();
        T out{};
        boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_any_access>>(
            [&](auto d) {
                const auto key = QString::fromLatin1(d.name);
                if (map.contains(key)) {
                    using F = std::remove_cvref_t<decltype(out.*d.pointer)>;
                    try {
                        out.*d.pointer = fromVariant<F>(map.value(key));
                    } catch (const std::invalid_argument& e) {
                        throw std::invalid_argument(std::string(d.name) + ": " + e.what());
                    }
                }
            });
        return out;
    } else {
        if (!v.canConvert<T>()) detail::badVariant(QMetaType::fromType<T>().name(), v);
        return v.value<T>();
    }
}

}  // namespace kivo::state

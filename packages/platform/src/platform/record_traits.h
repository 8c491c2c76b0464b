#pragma once
// What kind of member a record has: the one set of checks that the text form, hash and QML
// conversion (record.h), the JSON readers and writers (kivo_api/json_record.h) and the way
// back from QML (state/variant.h) all branch on. No Qt in here.

#include <boost/describe.hpp>

#include <map>
#include <optional>
#include <type_traits>
#include <vector>

namespace kivo::platform::detail {

template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};
template <typename T>
struct is_vector : std::false_type {};
template <typename T, typename A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct is_map : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct is_map<std::map<K, V, C, A>> : std::true_type {};

template <typename T>
constexpr bool is_described_struct =
    boost::describe::has_describe_members<T>::value && std::is_class_v<T>;
template <typename T>
constexpr bool is_described_enum = boost::describe::has_describe_enumerators<T>::value;

}  // namespace kivo::platform::detail

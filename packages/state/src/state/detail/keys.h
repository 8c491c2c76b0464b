#pragma once
// Identities of holders: a holder's definition, plus a family's argument compared by value.
// A part of state/container.h.

#include "platform/record.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>

namespace kivo::state::detail {

template <class T>
bool sameValue(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>)
        return a == b;
    else
        return false;
}

template <class T>
concept TupleLike = requires { std::tuple_size<T>::value; };

template <class A>
std::string argText(const A& a) {
    if constexpr (TupleLike<A>) {
        std::string out;
        std::apply(
            [&](const auto&... e) {
                bool first = true;
                ((out += (first ? "" : ", ") + argText(e), first = false), ...);
            },
            a);
        return out;
    } else {
        return platform::toText(a);
    }
}

// The argument of a family instance, compared by value.
struct KeyBase {
    virtual ~KeyBase() = default;
    virtual bool equals(const KeyBase& other) const = 0;
    virtual std::size_t hash() const = 0;
    virtual std::string text() const = 0;
};

template <class A>
struct Key final : KeyBase {
    explicit Key(A v) : value(std::move(v)) {}
    A value;
    bool equals(const KeyBase& other) const override {
        auto* o = dynamic_cast<const Key<A>*>(&other);
        return o && o->value == value;
    }
    std::size_t hash() const override { return platform::hashValue(value); }
    std::string text() const override { return argText(value); }
};

struct ProviderKey {
    const void* identity = nullptr;  // the holder's (or family's) definition
    std::shared_ptr<const KeyBase> arg;
    bool operator==(const ProviderKey& o) const {
        if (identity != o.identity) return false;
        if (!arg || !o.arg) return !arg && !o.arg;
        return arg->equals(*o.arg);
    }
};

struct ProviderKeyHash {
    std::size_t operator()(const ProviderKey& k) const {
        std::size_t seed = std::hash<const void*>{}(k.identity);
        if (k.arg) platform::hashCombine(seed, k.arg->hash());
        return seed;
    }
};


}  // namespace kivo::state::detail

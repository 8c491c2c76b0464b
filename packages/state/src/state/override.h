#pragma once
// Override: a holder replaced for one container (and its scopes). A part of
// state/container.h.

#include "state/detail/element.h"
#include "state/detail/keys.h"

#include <functional>
#include <memory>
#include <utility>

namespace kivo::state {

// A holder replaced for one container (and its scopes), given when the container is created.
class Override {
public:
    using MakeDef = std::function<std::shared_ptr<const detail::DefBase>(
        const detail::ProviderKey& key, const std::shared_ptr<const detail::DefBase>& original)>;
    Override(detail::ProviderKey key, bool wholeFamily, MakeDef make)
        : key_(std::move(key)), wholeFamily_(wholeFamily), make_(std::move(make)) {}

    const detail::ProviderKey& key() const { return key_; }
    bool wholeFamily() const { return wholeFamily_; }
    std::shared_ptr<const detail::DefBase> makeDef(
        const detail::ProviderKey& key, const std::shared_ptr<const detail::DefBase>& original) const {
        return make_(key, original);
    }

private:
    detail::ProviderKey key_;
    bool wholeFamily_ = false;
    MakeDef make_;
};

namespace detail {
struct Internal {};
template <class D>
std::shared_ptr<D> copyHead(const std::shared_ptr<const DefBase>& original) {
    auto d = std::make_shared<D>();
    d->name = original->name;
    d->keepAlive = original->keepAlive;
    return d;
}
}  // namespace detail

}  // namespace kivo::state

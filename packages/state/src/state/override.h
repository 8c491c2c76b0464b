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

// A fresh definition of type D with the original's name and lifetime.
template <class D>
std::shared_ptr<D> copyHead(const std::shared_ptr<const DefBase>& original) {
    auto d = std::make_shared<D>();
    d->name = original->name;
    d->keepAlive = original->keepAlive;
    return d;
}

// An override whose definition is a copy of the original one (of type D) changed by
// edit(D&, const ProviderKey& instance): what every build and factory override is.
template <class D, class Edit>
Override editedOverride(ProviderKey key, bool wholeFamily, Edit edit) {
    return Override(std::move(key), wholeFamily,
                    [edit = std::move(edit)](const ProviderKey& instance,
                                             const std::shared_ptr<const DefBase>& original) {
                        auto d = std::make_shared<D>(static_cast<const D&>(*original));
                        edit(*d, instance);
                        return std::shared_ptr<const DefBase>(std::move(d));
                    });
}
}  // namespace detail

}  // namespace kivo::state

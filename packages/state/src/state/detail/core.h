#pragma once
// Core: the elements of one container (or scope) and how a read finds or creates them. A part
// of state/container.h.

#include "state/detail/element.h"
#include "state/override.h"

#include <QPointer>

#include <memory>
#include <unordered_map>
#include <vector>

namespace kivo::state {
class Container;
}

namespace kivo::state::detail {

struct Core : std::enable_shared_from_this<Core> {
    QPointer<Container> owner;
    std::shared_ptr<Core> parent;
    std::shared_ptr<Scheduler> scheduler;
    std::vector<Override> overrides;
    std::unordered_map<ProviderKey, std::shared_ptr<ElementBase>, ProviderKeyHash> elements;
    bool alive = true;

    // The element of key: existing, created here (overridden here, or the root), or the parent's.
    std::shared_ptr<ElementBase> obtain(const ProviderKey& key,
                                        const std::shared_ptr<const DefBase>& def);
    // The existing element of key, if any, without creating it.
    std::shared_ptr<ElementBase> find(const ProviderKey& key);
    const Override* overrideFor(const ProviderKey& key) const;
    std::shared_ptr<ElementBase> create(const ProviderKey& key,
                                        const std::shared_ptr<const DefBase>& def);
    void forget(const ProviderKey& key, const ElementBase* e);
    void disposeAll();
    // Marks the existing element of key for recomputation (at once when watched).
    void invalidate(const ProviderKey& key);

    template <class V>
    std::shared_ptr<Element<V>> element(const ProviderKey& key,
                                        const std::shared_ptr<const DefBase>& def) {
        return std::static_pointer_cast<Element<V>>(obtain(key, def));
    }
    // The element of key, rebuilt first when it is dirty.
    template <class V>
    std::shared_ptr<Element<V>> freshElement(const ProviderKey& key,
                                             const std::shared_ptr<const DefBase>& def) {
        auto e = element<V>(key, def);
        e->ensureFresh();
        return e;
    }
    // The value the existing element of key holds now; null when there is none or its last
    // build failed. Creates, builds and subscribes nothing.
    template <class V>
    std::shared_ptr<const V> peek(const ProviderKey& key) {
        auto e = std::static_pointer_cast<Element<V>>(find(key));
        if (!e || e->error) return nullptr;
        return e->value;
    }
};

}  // namespace kivo::state::detail

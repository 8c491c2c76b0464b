#pragma once
// What a build sees: Ref, and the handles it reads holders through (ProviderBase, Selected,
// NotifierAccess). A part of state/container.h.

#include "state/async_value.h"
#include "state/detail/core.h"
#include "state/override.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace kivo::state {

class Container;
class Ref;
template <class V>
class ProviderBase;
template <class V, class S>
class Selected;
template <class N>
class NotifierAccess;

namespace detail {
template <class R>
struct ComputeDef;
}

// The common part of every holder: its identity, name and value type.
template <class V>
class ProviderBase {
public:
    using Value = V;

    ProviderBase(detail::Internal, detail::ProviderKey key, std::shared_ptr<const detail::DefBase> def)
        : key_(std::move(key)), def_(std::move(def)) {}

    const std::string& name() const { return def_->name; }
    bool keepAlive() const { return def_->keepAlive; }

    // One part of the value: watching it rebuilds only when that part changes.
    template <class F>
    auto select(F selector) const {
        using S = std::decay_t<std::invoke_result_t<F, const V&>>;
        return Selected<V, S>(*this, std::function<S(const V&)>(
                                         [selector](const V& v) { return std::invoke(selector, v); }));
    }

    // The holder gives this value instead of building.
    Override overrideWithValue(V value) const {
        // A plain definition whatever the holder's kind: the value is there at once.
        return Override(key_, false, [value](const detail::ProviderKey&,
                                             const std::shared_ptr<const detail::DefBase>& original) {
            auto d = detail::copyHead<detail::ComputeDef<V>>(original);
            d->fn = [value](Ref&) { return value; };
            return std::shared_ptr<const detail::DefBase>(d);
        });
    }

    const detail::ProviderKey& key() const { return key_; }
    const std::shared_ptr<const detail::DefBase>& def() const { return def_; }

protected:
    detail::ProviderKey key_;
    std::shared_ptr<const detail::DefBase> def_;
};

template <class V, class S>
class Selected {
public:
    Selected(ProviderBase<V> provider, std::function<S(const V&)> selector)
        : provider_(std::move(provider)), selector_(std::move(selector)) {}
    const ProviderBase<V>& provider() const { return provider_; }
    const std::function<S(const V&)>& selector() const { return selector_; }

private:
    ProviderBase<V> provider_;
    std::function<S(const V&)> selector_;
};

// select(p, &T::field), the free form of p.select(&T::field).
template <class V, class F>
auto select(const ProviderBase<V>& p, F selector) {
    return p.select(std::move(selector));
}

// The notifier object of a notifier holder: read(p.notifier()).
template <class N>
class NotifierAccess {
public:
    NotifierAccess(detail::ProviderKey key, std::shared_ptr<const detail::DefBase> def)
        : key_(std::move(key)), def_(std::move(def)) {}
    const detail::ProviderKey& key() const { return key_; }
    const std::shared_ptr<const detail::DefBase>& def() const { return def_; }

private:
    detail::ProviderKey key_;
    std::shared_ptr<const detail::DefBase> def_;
};

class Ref {
public:
    explicit Ref(std::shared_ptr<detail::RefState> state) : state_(std::move(state)) {}

    template <class V>
    V watch(const ProviderBase<V>& p) const;
    template <class V, class S>
    S watch(const Selected<V, S>& s) const;
    template <class V>
    V read(const ProviderBase<V>& p) const;
    template <class N>
    N& read(const NotifierAccess<N>& n) const;
    // The value p holds now, null when it does not exist (or its build failed, or the
    // container is gone): no dependency, nothing is created or built.
    template <class V>
    std::shared_ptr<const V> peek(const ProviderBase<V>& p) const;
    // The data of an async holder, awaited (rethrows its error). This holder recomputes when p
    // starts a new computation, not when the awaited one completes.
    template <class T>
    QCoro::Task<T> watchFuture(const ProviderBase<AsyncValue<T>>& p) const;
    template <class V, class F>
    void listen(const ProviderBase<V>& p, F callback) const;
    template <class V>
    void invalidate(const ProviderBase<V>& p) const;
    void invalidateSelf() const;
    void onDispose(std::function<void()> fn) const;
    bool mounted() const { return state_ && state_->mounted; }
    Container* container() const;

private:
    // The container's core; throws DisposedError when it is gone (or, for a watch, when this
    // build is).
    std::shared_ptr<detail::Core> liveCore(bool forWatch) const;
    // The container's core, or null when it is gone.
    std::shared_ptr<detail::Core> quietCore() const;
    template <class V, class Changed>
    std::shared_ptr<detail::Element<V>> depend(const ProviderBase<V>& p, Changed changed) const;
    // Ends sub with this build.
    void keep(Subscription sub) const;
    std::shared_ptr<detail::RefState> state_;
};

// A dependency of this build on p: the build is redone when changed(previous, next) says so,
// or when p fails or is replaced.
template <class V, class Changed>
std::shared_ptr<detail::Element<V>> Ref::depend(const ProviderBase<V>& p, Changed changed) const {
    auto dep = liveCore(true)->freshElement<V>(p.key(), p.def());
    std::weak_ptr<detail::ElementBase> owner = state_->element;
    auto rebuild = [owner] {
        if (auto o = owner.lock()) o->markDirty(detail::Reason::Dependency);
    };
    keep(dep->subscribe({[rebuild, changed](const V& a, const V& b) {
                             if (changed(a, b)) rebuild();
                         },
                         rebuild}));
    if (auto o = owner.lock()) o->depth = std::max(o->depth, dep->depth + 1);
    return dep;
}

template <class V>
V Ref::watch(const ProviderBase<V>& p) const {
    return *depend(p, [](const V&, const V&) { return true; })->current();
}

template <class V, class S>
S Ref::watch(const Selected<V, S>& s) const {
    auto sel = s.selector();
    auto dep = depend(s.provider(),
                      [sel](const V& a, const V& b) { return !detail::sameValue(sel(a), sel(b)); });
    return sel(*dep->current());
}

template <class T>
QCoro::Task<T> Ref::watchFuture(const ProviderBase<AsyncValue<T>>& p) const {
    // The awaited computation's own result does not redo this build.
    auto dep = depend(p, [](const AsyncValue<T>& prev, const AsyncValue<T>& next) {
        return !(prev.isLoading() && !next.isLoading());
    });
    return detail::awaitData<T>(std::move(dep));
}

template <class V>
V Ref::read(const ProviderBase<V>& p) const {
    return *liveCore(false)->element<V>(p.key(), p.def())->current();
}

template <class N>
N& Ref::read(const NotifierAccess<N>& n) const {
    return *detail::notifierOf<N>(liveCore(false)->obtain(n.key(), n.def()));
}

template <class V>
std::shared_ptr<const V> Ref::peek(const ProviderBase<V>& p) const {
    auto core = quietCore();
    return core ? core->peek<V>(p.key()) : nullptr;
}

template <class V, class F>
void Ref::listen(const ProviderBase<V>& p, F callback) const {
    auto dep = liveCore(true)->freshElement<V>(p.key(), p.def());
    keep(dep->subscribe({std::function<void(const V&, const V&)>(std::move(callback)), {}}));
}

template <class V>
void Ref::invalidate(const ProviderBase<V>& p) const {
    if (auto core = quietCore()) core->invalidate(p.key());
}

}  // namespace kivo::state

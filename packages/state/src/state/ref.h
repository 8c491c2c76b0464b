#pragma once
// What a build sees: Ref, and the handles it reads holders through (ProviderBase, Selected,
// NotifierAccess). A part of state/container.h.

#include "state/async_value.h"
#include "state/detail/core.h"
#include "state/override.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <coroutine>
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
template <class V>
struct PlainDef;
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
        return Override(key_, false, [value](const detail::ProviderKey&,
                                             const std::shared_ptr<const detail::DefBase>& original) {
            auto d = detail::copyHead<detail::PlainDef<V>>(original);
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

namespace detail {
template <class N>
std::shared_ptr<N> notifierOf(const std::shared_ptr<ElementBase>& e);

// Waits for the next value of an async element that is not loading. Copyable (QCoro's
// await_transform may copy it): the copies share one waiting state.
template <class T>
struct DataAwaiter {
    struct Shared {
        std::shared_ptr<Element<AsyncValue<T>>> e;
        Subscription sub;
    };
    std::shared_ptr<Shared> s;

    bool await_ready() const { return s->e->disposed || (s->e->value && !s->e->value->isLoading()); }
    void await_suspend(std::coroutine_handle<> h) {
        Shared* st = s.get();  // the subscription lives in *st and dies with it
        st->sub = st->e->subscribe({[st, h](const AsyncValue<T>&, const AsyncValue<T>& next) {
                                        if (next.isLoading()) return;
                                        st->sub.cancel();
                                        h.resume();  // may end the frame holding the awaiter
                                    },
                                    [st, h] {
                                        if (!st->e->disposed) return;
                                        st->sub.cancel();
                                        h.resume();
                                    }});
    }
    T await_resume() {
        const auto& e = s->e;
        if (e->disposed || !e->value) throw DisposedError(e->name + " was disposed while awaited");
        return e->value->value();
    }
};

template <class T>
QCoro::Task<T> awaitData(std::shared_ptr<Element<AsyncValue<T>>> e) {
    // A named awaiter and a separate co_return: g++ 12 destroys temporaries of a
    // `co_return co_await X{...}` twice.
    DataAwaiter<T> awaiter{std::make_shared<typename DataAwaiter<T>::Shared>()};
    awaiter.s->e = std::move(e);
    T result = co_await awaiter;
    co_return result;
}
}  // namespace detail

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
    std::shared_ptr<detail::Core> liveCore(bool forWatch) const;
    std::shared_ptr<detail::RefState> state_;
};

template <class V>
V Ref::watch(const ProviderBase<V>& p) const {
    auto core = liveCore(true);
    auto dep = core->element<V>(p.key(), p.def());
    dep->ensureFresh();
    std::weak_ptr<detail::ElementBase> owner = state_->element;
    Subscription sub = dep->subscribe({[owner](const V&, const V&) {
                                           if (auto o = owner.lock()) o->markDirty(detail::Reason::Dependency);
                                       },
                                       [owner] {
                                           if (auto o = owner.lock()) o->markDirty(detail::Reason::Dependency);
                                       }});
    auto holder = std::make_shared<Subscription>(std::move(sub));
    state_->cancels.push_back([holder] { holder->cancel(); });
    if (auto o = owner.lock()) o->depth = std::max(o->depth, dep->depth + 1);
    return *dep->current();
}

template <class V, class S>
S Ref::watch(const Selected<V, S>& s) const {
    auto core = liveCore(true);
    auto dep = core->element<V>(s.provider().key(), s.provider().def());
    dep->ensureFresh();
    std::weak_ptr<detail::ElementBase> owner = state_->element;
    auto sel = s.selector();
    Subscription sub = dep->subscribe(
        {[owner, sel](const V& a, const V& b) {
             if (detail::sameValue(sel(a), sel(b))) return;
             if (auto o = owner.lock()) o->markDirty(detail::Reason::Dependency);
         },
         [owner] {
             if (auto o = owner.lock()) o->markDirty(detail::Reason::Dependency);
         }});
    auto holder = std::make_shared<Subscription>(std::move(sub));
    state_->cancels.push_back([holder] { holder->cancel(); });
    if (auto o = owner.lock()) o->depth = std::max(o->depth, dep->depth + 1);
    return sel(*dep->current());
}

template <class T>
QCoro::Task<T> Ref::watchFuture(const ProviderBase<AsyncValue<T>>& p) const {
    auto core = liveCore(true);
    auto dep = core->element<AsyncValue<T>>(p.key(), p.def());
    dep->ensureFresh();
    std::weak_ptr<detail::ElementBase> owner = state_->element;
    Subscription sub = dep->subscribe(
        {[owner](const AsyncValue<T>& prev, const AsyncValue<T>& next) {
             if (prev.isLoading() && !next.isLoading()) return;  // the awaited result
             if (auto o = owner.lock()) o->markDirty(detail::Reason::Dependency);
         },
         [owner] {
             if (auto o = owner.lock()) o->markDirty(detail::Reason::Dependency);
         }});
    auto holder = std::make_shared<Subscription>(std::move(sub));
    state_->cancels.push_back([holder] { holder->cancel(); });
    if (auto o = owner.lock()) o->depth = std::max(o->depth, dep->depth + 1);
    return detail::awaitData<T>(std::move(dep));
}

template <class V>
V Ref::read(const ProviderBase<V>& p) const {
    auto core = liveCore(false);
    return *core->element<V>(p.key(), p.def())->current();
}

template <class N>
N& Ref::read(const NotifierAccess<N>& n) const {
    auto core = liveCore(false);
    return *detail::notifierOf<N>(core->obtain(n.key(), n.def()));
}

template <class V, class F>
void Ref::listen(const ProviderBase<V>& p, F callback) const {
    auto core = liveCore(true);
    auto dep = core->element<V>(p.key(), p.def());
    dep->ensureFresh();
    auto sub = dep->subscribe({std::function<void(const V&, const V&)>(std::move(callback)), {}});
    auto holder = std::make_shared<Subscription>(std::move(sub));
    state_->cancels.push_back([holder] { holder->cancel(); });
}

template <class V>
void Ref::invalidate(const ProviderBase<V>& p) const {
    auto core = state_ ? state_->core.lock() : nullptr;
    if (!core || !core->alive || !core->owner) return;
    if (auto e = core->find(p.key())) {
        e->markDirty(detail::Reason::Invalidated);
        e->scheduler->flush();
    }
}


}  // namespace kivo::state

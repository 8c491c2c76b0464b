#pragma once
// The reactive state container.
//
// Holders are declared once, as global constants next to their feature:
//
//   inline const Provider<Repo> repoProvider{"repoProvider", [](Ref& ref) { return Repo(...); }};
//   inline const FutureProvider<List> listProvider{"listProvider", fetchList};  // Task<List>(Ref)
//   inline const NotifierProvider<Counter> counterProvider{"counterProvider"};
//   inline const AsyncNotifierProvider<Series> seriesProvider{"seriesProvider", {.keepAlive = true}};
//   inline const FutureProviderFamily<int, Item> itemProvider{"itemProvider", fetchItem};
//                                           // Task<Item>(Ref, const int&); itemProvider(12)
//
// A holder is created on first read, in the container (or the scope that overrides it), and is
// disposed when nobody watches or listens to it any more (checked on the next turn of the
// event loop), unless kept alive.
//
// Inside a build, the Ref handle:
//   ref.watch(p)                 value, and rebuild this holder when it changes
//   ref.watch(p.select(&T::f))   one field; other fields' changes do not rebuild
//   ref.read(p)                  value once, no dependency
//   ref.read(p.notifier())       the notifier object, to call its operations
//   co_await ref.watchFuture(p)  an async holder's data (rethrows its error); recompute when
//                                p starts a new computation
//   ref.listen(p, cb)            cb(previous, next) on change, no rebuild
//   ref.invalidate(p)            the next read recomputes p (at once when p is watched)
//   ref.peek(p)                  p's value now if p exists, else null (a shared_ptr); no
//                                dependency, creates and builds nothing
//   ref.onDispose(fn)            runs when this build is replaced or the holder disposed
//   ref.mounted()                false once the build is replaced or the holder disposed
// A Ref is a shared handle: take it by value in coroutines. Once unmounted, watch/listen throw
// DisposedError, setState of its notifier does nothing, and results of its async build are
// dropped.
//
// Container (one per module, a QObject): read, listen (RAII Subscription), invalidate,
// read(p.notifier()), notifierHandle(p.notifier()), future(p), exists(p), peek(p),
// createChild(overrides) for a scoped subtree. Overrides:
// p.overrideWithValue(v), p.overrideWith(build), family.overrideWith(build),
// notifierP.overrideWithState(s), notifierP.overrideWith(factory).
//
// AsyncValue<T> (async_value.h): loading / error / data with kept data and the refreshing and
// reloading flags; displayState() decides what a screen shows.
//
// This header is the one to include. Its parts, in the order they build on each other:
// basics.h (Options, DisposedError, Subscription), override.h, ref.h (Ref, ProviderBase,
// Selected, NotifierAccess), holders.h (the four holder kinds, Notifier, AsyncNotifier),
// families.h, and the internals under detail/ (keys, elements, the container core, builds).

#include <QObject>
#include <QPointer>

#ifndef Q_MOC_RUN
#include "state/async_value.h"
#include "state/basics.h"
#include "state/families.h"
#include "state/holders.h"
#include "state/override.h"
#include "state/ref.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <utility>
#include <vector>
#endif

namespace kivo::state {

class Container : public QObject {
    Q_OBJECT
public:
    explicit Container(std::vector<Override> overrides = {}, QObject* parent = nullptr);
    // A scope: holders overridden here live here; every other holder is the parent's.
    Container(Container* parentScope, std::vector<Override> overrides, QObject* parent = nullptr);
    ~Container() override;

    // A child scope owned by qparent (default: this container).
    Container* createChild(std::vector<Override> overrides, QObject* qparent = nullptr);
    Container* parentScope() const;

    template <class V>
    V read(const ProviderBase<V>& p) {
        return *readShared(p);
    }
    // What read(p) copies: the value itself, shared and immutable (a list of 10,000 records is
    // not copied for each screen that shows it).
    template <class V>
    std::shared_ptr<const V> readShared(const ProviderBase<V>& p) {
        return core_->element<V>(p.key(), p.def())->current();
    }
    template <class V, class S>
    S read(const Selected<V, S>& s) {
        return s.selector()(read(s.provider()));
    }
    template <class N>
    N& read(const NotifierAccess<N>& n) {
        return *notifierHandle(n);
    }
    // The notifier, shared: keep it while an operation that awaits runs.
    template <class N>
    std::shared_ptr<N> notifierHandle(const NotifierAccess<N>& n) {
        return detail::notifierOf<N>(core_->obtain(n.key(), n.def()));
    }

    // The data of an async holder, awaited (rethrows its error; DisposedError if the holder
    // goes while awaited). The holder stays alive while awaited.
    template <class T>
    QCoro::Task<T> future(const ProviderBase<AsyncValue<T>>& p) {
        return detail::awaitData<T>(fresh(p));
    }

    // callback(previous, next) on every change; the holder stays alive while subscribed.
    template <class V, class F>
    Subscription listen(const ProviderBase<V>& p, F callback) {
        std::function<void(const V&, const V&)> cb = std::move(callback);
        return fresh(p)->subscribe({std::move(cb), {}});
    }
    template <class V, class S, class F>
    Subscription listen(const Selected<V, S>& s, F callback) {
        std::function<void(const S&, const S&)> cb = std::move(callback);
        auto sel = s.selector();
        return fresh(s.provider())->subscribe({[cb, sel](const V& a, const V& b) {
                                                   auto sa = sel(a);
                                                   auto sb = sel(b);
                                                   if (!detail::sameValue(sa, sb)) cb(sa, sb);
                                               },
                                               {}});
    }
    // onNotify() on every change or failure (what a screen's watch needs).
    template <class V>
    Subscription watch(const ProviderBase<V>& p, std::function<void()> onNotify) {
        return fresh(p)->subscribe({[onNotify](const V&, const V&) { onNotify(); }, onNotify});
    }

    template <class V>
    void invalidate(const ProviderBase<V>& p) {
        core_->invalidate(p.key());
    }
#ifndef Q_MOC_RUN
    // Every instance of a family.
    template <class F>
        requires requires(const F& f) { f.identity(); }
    void invalidate(const F& family) {
        invalidateFamily(family.identity());
    }
#endif
    // Invalidate and read again.
    template <class V>
    V refresh(const ProviderBase<V>& p) {
        invalidate(p);
        return read(p);
    }

    // Whether the holder currently exists (in this scope or a parent).
    template <class V>
    bool exists(const ProviderBase<V>& p) const {
        return static_cast<bool>(core_->find(p.key()));
    }
    // The value the holder holds now if it exists (in this scope or a parent), else null; null
    // too after a failed build. Creates, builds and subscribes nothing: a dirty holder gives
    // its last value, and peeking keeps nothing alive.
    template <class V>
    std::shared_ptr<const V> peek(const ProviderBase<V>& p) const {
        return core_->peek<V>(p.key());
    }

    const std::shared_ptr<detail::Core>& core() const { return core_; }

private:
    template <class V>
    std::shared_ptr<detail::Element<V>> fresh(const ProviderBase<V>& p) {
        return core_->freshElement<V>(p.key(), p.def());
    }
    void invalidateFamily(const void* identity);
    std::shared_ptr<detail::Core> core_;
};

}  // namespace kivo::state

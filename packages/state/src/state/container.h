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
//   ref.onDispose(fn)            runs when this build is replaced or the holder disposed
//   ref.mounted()                false once the build is replaced or the holder disposed
// A Ref is a shared handle: take it by value in coroutines. Once unmounted, watch/listen throw
// DisposedError, setState of its notifier does nothing, and results of its async build are
// dropped.
//
// Container (one per module, a QObject): read, listen (RAII Subscription), invalidate,
// read(p.notifier()), notifierHandle(p.notifier()), future(p), exists(p),
// createChild(overrides) for a scoped subtree. Overrides:
// p.overrideWithValue(v), p.overrideWith(build), family.overrideWith(build),
// notifierP.overrideWithState(s), notifierP.overrideWith(factory).
//
// AsyncValue<T> (async_value.h): loading / error / data with kept data and the refreshing and
// reloading flags; displayState() decides what a screen shows.

#include <QObject>
#include <QPointer>

#ifndef Q_MOC_RUN
#include "state/async_value.h"

#include "platform/record.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>
#endif

namespace kivo::state {

class Container;
class Ref;
class Subscription;
class Override;
template <class V>
class ProviderBase;
template <class V, class S>
class Selected;
template <class N>
class NotifierAccess;

struct Options {
    bool keepAlive = false;
};

// Thrown by a Ref whose build was replaced or whose holder (or container) is gone.
class DisposedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace detail {

struct Core;
struct ElementBase;
struct RefState;
struct Scheduler;
struct NotifierAccessor;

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

// How to make a holder's element; shared by all copies of the holder.
struct DefBase {
    std::string name;
    bool keepAlive = false;
    virtual ~DefBase() = default;
    virtual std::shared_ptr<ElementBase> createElement(
        const std::shared_ptr<const DefBase>& self) const = 0;
};

enum class Reason { None, Invalidated, Dependency };

struct Scheduler {
    QPointer<QObject> context;
    bool flushing = false;
    std::vector<std::weak_ptr<ElementBase>> queue;
    std::vector<std::weak_ptr<ElementBase>> disposeCandidates;
    bool disposePosted = false;
    std::weak_ptr<Scheduler> self;

    void enqueue(const std::shared_ptr<ElementBase>& e);
    void flush();
    void scheduleDisposeCheck(const std::shared_ptr<ElementBase>& e);
    void runDisposeChecks();
};

struct ElementBase : std::enable_shared_from_this<ElementBase> {
    virtual ~ElementBase() = default;

    std::weak_ptr<Core> core;
    std::shared_ptr<Scheduler> scheduler;
    ProviderKey key;
    std::string name;
    bool keepAlive = false;
    std::shared_ptr<RefState> ref;  // of the current build
    bool dirty = false;
    bool queued = false;
    bool building = false;
    bool disposed = false;
    Reason pending = Reason::None;
    int depth = 0;
    std::uint64_t generation = 0;

    virtual std::size_t listenerCount() const = 0;
    virtual void build(Reason reason) = 0;
    virtual void releaseResources() {}
    virtual void notifyDisposed() {}

    void markDirty(Reason reason);
    void ensureFresh();
    void rebuildNow();
    std::shared_ptr<RefState> beginBuild();
    void endBuild() { building = false; }
    void dispose();
    void lastListenerLeft();
};

// What one build of a holder sees: its dependencies and disposers.
struct RefState {
    std::weak_ptr<ElementBase> element;
    std::weak_ptr<Core> core;
    bool mounted = true;
    std::vector<std::function<void()>> cancels;  // subscriptions of this build
    std::vector<std::function<void()>> disposers;

    void retire();
};

template <class V>
struct Listener {
    std::function<void(const V& previous, const V& next)> changed;
    std::function<void()> invalidated;  // replaced without a comparable previous value, or failed
};

template <class V>
struct Element : ElementBase {
    std::shared_ptr<const V> value;
    std::exception_ptr error;  // of a failed plain build
    std::map<std::uint64_t, Listener<V>> listeners;
    std::uint64_t nextListener = 1;

    std::size_t listenerCount() const override { return listeners.size(); }

    std::uint64_t addListener(Listener<V> l) {
        auto id = nextListener++;
        listeners.emplace(id, std::move(l));
        return id;
    }
    void removeListener(std::uint64_t id) {
        if (listeners.erase(id) && listeners.empty()) lastListenerLeft();
    }

    std::shared_ptr<const V> current() {
        ensureFresh();
        if (error) std::rethrow_exception(error);
        if (!value)
            throw std::logic_error(name + " was read during its own build (circular dependency?)");
        return value;
    }

    void setValue(V next) {
        if (disposed) return;
        auto self = shared_from_this();
        auto nv = std::make_shared<const V>(std::move(next));
        auto prev = std::exchange(value, nv);
        const bool hadError = std::exchange(error, nullptr) != nullptr;
        if (hadError)
            notify(nullptr, nv);
        else if (prev && !sameValue(*prev, *nv))
            notify(prev, nv);
        scheduler->flush();
    }

    void setError(std::exception_ptr e) {
        if (disposed) return;
        auto self = shared_from_this();
        error = std::move(e);
        notify(nullptr, nullptr);
        scheduler->flush();
    }

    void notify(const std::shared_ptr<const V>& prev, const std::shared_ptr<const V>& next);
    void notifyDisposed() override { notify(nullptr, nullptr); }

    Subscription subscribe(Listener<V> l);
};

void reportListenerFailure(const std::string& holder);

template <class V>
void Element<V>::notify(const std::shared_ptr<const V>& prev, const std::shared_ptr<const V>& next) {
    std::vector<std::uint64_t> ids;
    ids.reserve(listeners.size());
    for (const auto& [id, l] : listeners) ids.push_back(id);
    for (auto id : ids) {
        auto it = listeners.find(id);
        if (it == listeners.end()) continue;
        try {
            if (prev && next) {
                auto cb = it->second.changed;
                if (cb) cb(*prev, *next);
            } else {
                auto cb = it->second.invalidated;
                if (cb) cb();
            }
        } catch (...) {
            reportListenerFailure(name);
        }
    }
}

template <class V>
struct PlainDef;

template <class V>
struct PlainElement final : Element<V> {
    std::shared_ptr<const PlainDef<V>> def;
    void build(Reason reason) override;
};

template <class V>
struct PlainDef final : DefBase {
    std::function<V(Ref&)> fn;
    std::shared_ptr<ElementBase> createElement(
        const std::shared_ptr<const DefBase>& self) const override {
        auto e = std::make_shared<PlainElement<V>>();
        e->def = std::static_pointer_cast<const PlainDef<V>>(self);
        return e;
    }
};

template <class T>
struct AsyncDef;

template <class T>
struct AsyncElement final : Element<AsyncValue<T>> {
    std::shared_ptr<const AsyncDef<T>> def;
    void build(Reason reason) override;
};

template <class T>
struct AsyncDef final : DefBase {
    std::function<QCoro::Task<T>(Ref)> fn;
    std::shared_ptr<ElementBase> createElement(
        const std::shared_ptr<const DefBase>& self) const override {
        auto e = std::make_shared<AsyncElement<T>>();
        e->def = std::static_pointer_cast<const AsyncDef<T>>(self);
        return e;
    }
};

template <class T>
AsyncValue<T> loadingAfter(const std::shared_ptr<const AsyncValue<T>>& prev, Reason reason) {
    if (!prev) return AsyncValue<T>::loading();
    return reason == Reason::Dependency ? prev->asReloading() : prev->asRefreshing();
}

// Runs one async build; its result lands only if the element still runs that build.
template <class T>
QCoro::Task<> runAsyncBuild(QCoro::Task<T> task, std::weak_ptr<Element<AsyncValue<T>>> target,
                            std::uint64_t generation, std::shared_ptr<const void> keep1,
                            std::shared_ptr<const void> keep2) {
    std::optional<T> data;
    std::exception_ptr failure;
    try {
        data.emplace(co_await task);
    } catch (...) {
        failure = std::current_exception();
    }
    auto e = target.lock();
    if (!e || e->disposed || e->generation != generation) co_return;
    if (failure) {
        auto prev = e->value ? *e->value : AsyncValue<T>::loading();
        e->setValue(prev.withError(failure));
    } else {
        e->setValue(AsyncValue<T>::data(std::move(*data)));
    }
    (void)keep1;
    (void)keep2;
}

struct NotifierBase : std::enable_shared_from_this<NotifierBase> {
    virtual ~NotifierBase() = default;
};

template <class N>
struct NotifierDef;
template <class N>
struct AsyncNotifierDef;

template <class N>
struct NotifierElement final : Element<typename N::State> {
    std::shared_ptr<const NotifierDef<N>> def;
    std::shared_ptr<N> notifier;
    void build(Reason reason) override;
    void releaseResources() override {
        auto n = std::move(notifier);  // may destroy the notifier; the caller holds this alive
    }
};

template <class N>
struct NotifierDef final : DefBase {
    std::function<std::shared_ptr<N>()> create;
    std::function<typename N::State(N&)> callBuild;
    std::shared_ptr<ElementBase> createElement(
        const std::shared_ptr<const DefBase>& self) const override {
        auto e = std::make_shared<NotifierElement<N>>();
        e->def = std::static_pointer_cast<const NotifierDef<N>>(self);
        return e;
    }
};

template <class N>
struct AsyncNotifierElement final : Element<AsyncValue<typename N::State>> {
    std::shared_ptr<const AsyncNotifierDef<N>> def;
    std::shared_ptr<N> notifier;
    void build(Reason reason) override;
    void releaseResources() override { auto n = std::move(notifier); }
};

template <class N>
struct AsyncNotifierDef final : DefBase {
    std::function<std::shared_ptr<N>()> create;
    std::function<QCoro::Task<typename N::State>(N&)> callBuild;
    std::shared_ptr<ElementBase> createElement(
        const std::shared_ptr<const DefBase>& self) const override {
        auto e = std::make_shared<AsyncNotifierElement<N>>();
        e->def = std::static_pointer_cast<const AsyncNotifierDef<N>>(self);
        return e;
    }
};

struct OverrideEntry;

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

    template <class V>
    std::shared_ptr<Element<V>> element(const ProviderKey& key,
                                        const std::shared_ptr<const DefBase>& def) {
        return std::static_pointer_cast<Element<V>>(obtain(key, def));
    }
};

}  // namespace detail

// RAII handle of a listen(); cancelling (or destroying) it ends the listening.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            cancel();
            cancel_ = std::exchange(o.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }
    void cancel() {
        if (auto c = std::exchange(cancel_, nullptr)) c();
    }
    explicit operator bool() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

template <class V>
Subscription detail::Element<V>::subscribe(Listener<V> l) {
    auto id = addListener(std::move(l));
    std::weak_ptr<Element<V>> weak = std::static_pointer_cast<Element<V>>(shared_from_this());
    return Subscription([weak, id] {
        if (auto e = weak.lock()) e->removeListener(id);
    });
}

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

// ---- holders ------------------------------------------------------------------------------

// A value computed from other holders.
template <class T>
class Provider : public ProviderBase<T> {
public:
    using Build = std::function<T(Ref&)>;
    Provider(std::string name, Build build, Options options = {})
        : ProviderBase<T>(detail::Internal{}, {}, makeDef(std::move(name), std::move(build), options)) {
        this->key_.identity = this->def_.get();
    }
    Provider(detail::Internal, detail::ProviderKey key, std::shared_ptr<const detail::DefBase> def)
        : ProviderBase<T>(detail::Internal{}, std::move(key), std::move(def)) {}

    Override overrideWith(Build build) const {
        return Override(this->key_, false,
                        [build](const detail::ProviderKey&,
                                const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::PlainDef<T>>(original);
                            d->fn = build;
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }

    static std::shared_ptr<const detail::DefBase> makeDef(std::string name, Build build,
                                                          Options options) {
        auto d = std::make_shared<detail::PlainDef<T>>();
        d->name = std::move(name);
        d->keepAlive = options.keepAlive;
        d->fn = std::move(build);
        return d;
    }
};

// An async value: build is a coroutine Task<T>(Ref). Take the Ref by value; never use a
// capturing lambda as the coroutine (a named function or a capture-less lambda).
template <class T>
class FutureProvider : public ProviderBase<AsyncValue<T>> {
public:
    using Build = std::function<QCoro::Task<T>(Ref)>;
    FutureProvider(std::string name, Build build, Options options = {})
        : ProviderBase<AsyncValue<T>>(detail::Internal{}, {},
                                      makeDef(std::move(name), std::move(build), options)) {
        this->key_.identity = this->def_.get();
    }
    FutureProvider(detail::Internal, detail::ProviderKey key,
                   std::shared_ptr<const detail::DefBase> def)
        : ProviderBase<AsyncValue<T>>(detail::Internal{}, std::move(key), std::move(def)) {}

    using ProviderBase<AsyncValue<T>>::overrideWithValue;
    // Data at once.
    Override overrideWithValue(T data) const {
        return this->overrideWithValue(AsyncValue<T>::data(std::move(data)));
    }
    Override overrideWith(Build build) const {
        return Override(this->key_, false,
                        [build](const detail::ProviderKey&,
                                const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::AsyncDef<T>>(original);
                            d->fn = build;
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }

    static std::shared_ptr<const detail::DefBase> makeDef(std::string name, Build build,
                                                          Options options) {
        auto d = std::make_shared<detail::AsyncDef<T>>();
        d->name = std::move(name);
        d->keepAlive = options.keepAlive;
        d->fn = std::move(build);
        return d;
    }
};

// Base of a notifier: a holder whose operations replace its state.
//   struct Counter : Notifier<int> { int build() { return 0; } void add() { setState(state() + 1); } };
// An operation that awaits begins with `auto keep = guard();` so the object outlives the await;
// setState after the holder was disposed does nothing.
template <class T>
class Notifier : public detail::NotifierBase {
public:
    using State = T;

    const T& state() const {
        if (!element_ || !element_->value) throw std::logic_error("notifier state read before build");
        return *element_->value;
    }
    void setState(T next) {
        if (element_ && !element_->disposed) element_->setValue(std::move(next));
    }
    template <class F>
    void update(F&& f) {
        if (mounted()) setState(std::forward<F>(f)(state()));
    }
    Ref ref() const {
        if (!element_) throw DisposedError("notifier used before its holder built it");
        return Ref(element_->ref);
    }
    bool mounted() const { return element_ && !element_->disposed; }
    std::shared_ptr<const void> guard() { return shared_from_this(); }

private:
    friend struct detail::NotifierAccessor;
    std::shared_ptr<detail::Element<T>> element_;
};

// Base of an async notifier: build is a member coroutine Task<T>() (kept alive while it runs).
template <class T>
class AsyncNotifier : public detail::NotifierBase {
public:
    using State = T;

    const AsyncValue<T>& state() const {
        if (!element_ || !element_->value) throw std::logic_error("notifier state read before build");
        return *element_->value;
    }
    void setState(AsyncValue<T> next) {
        if (element_ && !element_->disposed) element_->setValue(std::move(next));
    }
    void setData(T data) { setState(AsyncValue<T>::data(std::move(data))); }
    Ref ref() const {
        if (!element_) throw DisposedError("notifier used before its holder built it");
        return Ref(element_->ref);
    }
    bool mounted() const { return element_ && !element_->disposed; }
    std::shared_ptr<const void> guard() { return shared_from_this(); }

private:
    friend struct detail::NotifierAccessor;
    std::shared_ptr<detail::Element<AsyncValue<T>>> element_;
};

namespace detail {
struct NotifierAccessor {
    template <class N, class E>
    static void attach(N& n, const std::shared_ptr<E>& e) {
        n.element_ = e;
    }
};

template <class N>
std::function<std::shared_ptr<N>()> defaultFactory() {
    return [] { return std::make_shared<N>(); };
}
}  // namespace detail

template <class N>
class NotifierProvider : public ProviderBase<typename N::State> {
public:
    using State = typename N::State;
    using Factory = std::function<std::shared_ptr<N>()>;

    explicit NotifierProvider(std::string name, Options options = {})
        : NotifierProvider(std::move(name), detail::defaultFactory<N>(), options) {}
    NotifierProvider(std::string name, Factory factory, Options options = {})
        : ProviderBase<State>(detail::Internal{}, {},
                              makeDef(std::move(name), std::move(factory),
                                      [](N& n) { return n.build(); }, options)) {
        this->key_.identity = this->def_.get();
    }
    NotifierProvider(detail::Internal, detail::ProviderKey key,
                     std::shared_ptr<const detail::DefBase> def)
        : ProviderBase<State>(detail::Internal{}, std::move(key), std::move(def)) {}

    NotifierAccess<N> notifier() const { return NotifierAccess<N>(this->key_, this->def_); }

    // The real notifier, starting from this state instead of its build.
    Override overrideWithState(State s) const {
        return Override(this->key_, false,
                        [s](const detail::ProviderKey&,
                            const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::NotifierDef<N>>(original);
                            d->create = static_cast<const detail::NotifierDef<N>&>(*original).create;
                            d->callBuild = [s](N&) { return s; };
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }
    // Another notifier object (for instance a subclass); its build() runs as N::build().
    Override overrideWith(Factory factory) const {
        return Override(this->key_, false,
                        [factory](const detail::ProviderKey&,
                                  const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::NotifierDef<N>>(original);
                            d->create = factory;
                            d->callBuild = static_cast<const detail::NotifierDef<N>&>(*original).callBuild;
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }

    static std::shared_ptr<const detail::DefBase> makeDef(std::string name, Factory factory,
                                                          std::function<State(N&)> callBuild,
                                                          Options options) {
        auto d = std::make_shared<detail::NotifierDef<N>>();
        d->name = std::move(name);
        d->keepAlive = options.keepAlive;
        d->create = std::move(factory);
        d->callBuild = std::move(callBuild);
        return d;
    }
};

template <class N>
class AsyncNotifierProvider : public ProviderBase<AsyncValue<typename N::State>> {
public:
    using State = typename N::State;
    using Factory = std::function<std::shared_ptr<N>()>;

    explicit AsyncNotifierProvider(std::string name, Options options = {})
        : AsyncNotifierProvider(std::move(name), detail::defaultFactory<N>(), options) {}
    AsyncNotifierProvider(std::string name, Factory factory, Options options = {})
        : ProviderBase<AsyncValue<State>>(detail::Internal{}, {},
                                          makeDef(std::move(name), std::move(factory),
                                                  [](N& n) { return n.build(); }, options)) {
        this->key_.identity = this->def_.get();
    }
    AsyncNotifierProvider(detail::Internal, detail::ProviderKey key,
                          std::shared_ptr<const detail::DefBase> def)
        : ProviderBase<AsyncValue<State>>(detail::Internal{}, std::move(key), std::move(def)) {}

    NotifierAccess<N> notifier() const { return NotifierAccess<N>(this->key_, this->def_); }

    Override overrideWithState(State s) const {
        return Override(this->key_, false,
                        [s](const detail::ProviderKey&,
                            const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::AsyncNotifierDef<N>>(original);
                            d->create = static_cast<const detail::AsyncNotifierDef<N>&>(*original).create;
                            d->callBuild = [s](N&) { return immediate(s); };
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }
    Override overrideWith(Factory factory) const {
        return Override(this->key_, false,
                        [factory](const detail::ProviderKey&,
                                  const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::AsyncNotifierDef<N>>(original);
                            d->create = factory;
                            d->callBuild =
                                static_cast<const detail::AsyncNotifierDef<N>&>(*original).callBuild;
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }

    static std::shared_ptr<const detail::DefBase> makeDef(
        std::string name, Factory factory, std::function<QCoro::Task<State>(N&)> callBuild,
        Options options) {
        auto d = std::make_shared<detail::AsyncNotifierDef<N>>();
        d->name = std::move(name);
        d->keepAlive = options.keepAlive;
        d->create = std::move(factory);
        d->callBuild = std::move(callBuild);
        return d;
    }

private:
    static QCoro::Task<State> immediate(State s) { co_return s; }
};

// ---- families -----------------------------------------------------------------------------

namespace detail {
// Identity and name of a family; each argument gets its own definition bound to it.
struct FamilyHead {
    std::string name;
    bool keepAlive = false;
};

template <class Arg>
ProviderKey familyKey(const FamilyHead* head, const Arg& arg) {
    return ProviderKey{head, std::make_shared<const Key<Arg>>(arg)};
}

template <class Arg>
const Arg& keyArg(const ProviderKey& key) {
    return static_cast<const Key<Arg>&>(*key.arg).value;
}

template <class D>
std::shared_ptr<D> familyDef(const FamilyHead& head, const std::string& argText) {
    auto d = std::make_shared<D>();
    d->name = head.name + "(" + argText + ")";
    d->keepAlive = head.keepAlive;
    return d;
}
}  // namespace detail

// A plain holder keyed by Arg: family(arg) is the instance; equal args give one instance.
template <class Arg, class T>
class ProviderFamily {
public:
    using Argument = Arg;
    using Build = std::function<T(Ref&, const Arg&)>;
    ProviderFamily(std::string name, Build build, Options options = {})
        : head_(std::make_shared<detail::FamilyHead>(detail::FamilyHead{std::move(name), options.keepAlive})),
          build_(std::move(build)) {}

    Provider<T> operator()(Arg arg) const {
        auto d = detail::familyDef<detail::PlainDef<T>>(*head_, detail::argText(arg));
        d->fn = [build = build_, arg](Ref& ref) { return build(ref, arg); };
        return Provider<T>(detail::Internal{}, detail::familyKey(head_.get(), arg), d);
    }
    // Every instance builds with this instead.
    Override overrideWith(Build build) const {
        return Override(detail::ProviderKey{head_.get(), nullptr}, true,
                        [build](const detail::ProviderKey& key,
                                const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::PlainDef<T>>(original);
                            d->fn = [build, arg = detail::keyArg<Arg>(key)](Ref& ref) {
                                return build(ref, arg);
                            };
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }
    const std::string& name() const { return head_->name; }
    const void* identity() const { return head_.get(); }

private:
    std::shared_ptr<const detail::FamilyHead> head_;
    Build build_;
};

// An async holder keyed by Arg: build is Task<T>(Ref, const Arg&); the argument stays alive
// for the whole build.
template <class Arg, class T>
class FutureProviderFamily {
public:
    using Argument = Arg;
    using Build = std::function<QCoro::Task<T>(Ref, const Arg&)>;
    FutureProviderFamily(std::string name, Build build, Options options = {})
        : head_(std::make_shared<detail::FamilyHead>(detail::FamilyHead{std::move(name), options.keepAlive})),
          build_(std::move(build)) {}

    FutureProvider<T> operator()(Arg arg) const {
        auto d = detail::familyDef<detail::AsyncDef<T>>(*head_, detail::argText(arg));
        auto key = detail::familyKey(head_.get(), arg);
        d->fn = bind(build_, std::move(arg));
        return FutureProvider<T>(detail::Internal{}, std::move(key), d);
    }
    Override overrideWith(Build build) const {
        return Override(detail::ProviderKey{head_.get(), nullptr}, true,
                        [build](const detail::ProviderKey& key,
                                const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::AsyncDef<T>>(original);
                            d->fn = bind(build, detail::keyArg<Arg>(key));
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }
    const std::string& name() const { return head_->name; }
    const void* identity() const { return head_.get(); }

private:
    // The bound argument lives in the definition, which the running build keeps alive.
    struct Bound {
        Build build;
        Arg arg;
        QCoro::Task<T> operator()(Ref ref) const { return build(std::move(ref), arg); }
    };
    static std::function<QCoro::Task<T>(Ref)> bind(Build build, Arg arg) {
        return Bound{std::move(build), std::move(arg)};
    }
    std::shared_ptr<const detail::FamilyHead> head_;
    Build build_;
};

// A notifier keyed by Arg: N::build(const Arg&).
template <class N, class Arg>
class NotifierProviderFamily {
public:
    using Argument = Arg;
    using Factory = std::function<std::shared_ptr<N>()>;
    explicit NotifierProviderFamily(std::string name, Options options = {})
        : NotifierProviderFamily(std::move(name), detail::defaultFactory<N>(), options) {}
    NotifierProviderFamily(std::string name, Factory factory, Options options = {})
        : head_(std::make_shared<detail::FamilyHead>(detail::FamilyHead{std::move(name), options.keepAlive})),
          factory_(std::move(factory)) {}

    NotifierProvider<N> operator()(Arg arg) const {
        auto d = detail::familyDef<detail::NotifierDef<N>>(*head_, detail::argText(arg));
        d->create = factory_;
        d->callBuild = [arg](N& n) { return n.build(arg); };
        return NotifierProvider<N>(detail::Internal{}, detail::familyKey(head_.get(), arg), d);
    }
    Override overrideWith(Factory factory) const {
        return Override(detail::ProviderKey{head_.get(), nullptr}, true,
                        [factory](const detail::ProviderKey&,
                                  const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::NotifierDef<N>>(original);
                            d->create = factory;
                            d->callBuild =
                                static_cast<const detail::NotifierDef<N>&>(*original).callBuild;
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }
    const std::string& name() const { return head_->name; }
    const void* identity() const { return head_.get(); }

private:
    std::shared_ptr<const detail::FamilyHead> head_;
    Factory factory_;
};

// An async notifier keyed by Arg: member coroutine N::build(const Arg&).
template <class N, class Arg>
class AsyncNotifierProviderFamily {
public:
    using Argument = Arg;
    using Factory = std::function<std::shared_ptr<N>()>;
    explicit AsyncNotifierProviderFamily(std::string name, Options options = {})
        : AsyncNotifierProviderFamily(std::move(name), detail::defaultFactory<N>(), options) {}
    AsyncNotifierProviderFamily(std::string name, Factory factory, Options options = {})
        : head_(std::make_shared<detail::FamilyHead>(detail::FamilyHead{std::move(name), options.keepAlive})),
          factory_(std::move(factory)) {}

    AsyncNotifierProvider<N> operator()(Arg arg) const {
        auto d = detail::familyDef<detail::AsyncNotifierDef<N>>(*head_, detail::argText(arg));
        d->create = factory_;
        d->callBuild = Bound{arg};
        return AsyncNotifierProvider<N>(detail::Internal{}, detail::familyKey(head_.get(), arg), d);
    }
    Override overrideWith(Factory factory) const {
        return Override(detail::ProviderKey{head_.get(), nullptr}, true,
                        [factory](const detail::ProviderKey&,
                                  const std::shared_ptr<const detail::DefBase>& original) {
                            auto d = detail::copyHead<detail::AsyncNotifierDef<N>>(original);
                            d->create = factory;
                            d->callBuild =
                                static_cast<const detail::AsyncNotifierDef<N>&>(*original).callBuild;
                            return std::shared_ptr<const detail::DefBase>(d);
                        });
    }
    const std::string& name() const { return head_->name; }
    const void* identity() const { return head_.get(); }

private:
    struct Bound {
        Arg arg;
        QCoro::Task<typename N::State> operator()(N& n) const { return n.build(arg); }
    };
    std::shared_ptr<const detail::FamilyHead> head_;
    Factory factory_;
};

// ---- container ----------------------------------------------------------------------------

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
        return *core_->element<V>(p.key(), p.def())->current();
    }
    template <class V, class S>
    S read(const Selected<V, S>& s) {
        return s.selector()(read(s.provider()));
    }
    template <class N>
    N& read(const NotifierAccess<N>& n) {
        return *detail::notifierOf<N>(core_->obtain(n.key(), n.def()));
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
        auto e = core_->element<AsyncValue<T>>(p.key(), p.def());
        e->ensureFresh();
        return detail::awaitData<T>(std::move(e));
    }

    // callback(previous, next) on every change; the holder stays alive while subscribed.
    template <class V, class F>
    Subscription listen(const ProviderBase<V>& p, F callback) {
        auto e = core_->element<V>(p.key(), p.def());
        e->ensureFresh();
        return e->subscribe({std::function<void(const V&, const V&)>(std::move(callback)), {}});
    }
    template <class V, class S, class F>
    Subscription listen(const Selected<V, S>& s, F callback) {
        auto e = core_->element<V>(s.provider().key(), s.provider().def());
        e->ensureFresh();
        std::function<void(const S&, const S&)> cb = std::move(callback);
        auto sel = s.selector();
        return e->subscribe({[cb, sel](const V& a, const V& b) {
                                 auto sa = sel(a);
                                 auto sb = sel(b);
                                 if (!detail::sameValue(sa, sb)) cb(sa, sb);
                             },
                             {}});
    }
    // onNotify() on every change or failure (what a screen's watch needs).
    template <class V>
    Subscription watch(const ProviderBase<V>& p, std::function<void()> onNotify) {
        auto e = core_->element<V>(p.key(), p.def());
        e->ensureFresh();
        return e->subscribe({[onNotify](const V&, const V&) { onNotify(); }, onNotify});
    }

    template <class V>
    void invalidate(const ProviderBase<V>& p) {
        invalidateKey(p.key());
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

    const std::shared_ptr<detail::Core>& core() const { return core_; }

private:
    void invalidateKey(const detail::ProviderKey& key);
    void invalidateFamily(const void* identity);
    std::shared_ptr<detail::Core> core_;
};

// ---- template implementations -------------------------------------------------------------

namespace detail {

template <class N>
std::shared_ptr<N> notifierOf(const std::shared_ptr<ElementBase>& e) {
    e->ensureFresh();
    if (auto ne = std::dynamic_pointer_cast<NotifierElement<N>>(e)) {
        if (!ne->notifier) throw DisposedError(e->name + " is disposed");
        return ne->notifier;
    }
    if (auto ae = std::dynamic_pointer_cast<AsyncNotifierElement<N>>(e)) {
        if (!ae->notifier) throw DisposedError(e->name + " is disposed");
        return ae->notifier;
    }
    throw std::logic_error(e->name + " has no notifier (overridden with a value?)");
}

template <class V>
void PlainElement<V>::build(Reason) {
    auto state = this->beginBuild();
    Ref ref(state);
    try {
        V v = def->fn(ref);
        this->endBuild();
        this->setValue(std::move(v));
    } catch (...) {
        this->endBuild();
        this->setError(std::current_exception());
    }
}

template <class T>
void AsyncElement<T>::build(Reason reason) {
    auto state = this->beginBuild();
    const auto generation = this->generation;
    auto loading = loadingAfter<T>(this->value, reason);
    this->setValue(loading);
    QCoro::Task<T> task;
    try {
        task = def->fn(Ref(state));
    } catch (...) {
        this->endBuild();
        this->setValue(loading.withError(std::current_exception()));
        return;
    }
    this->endBuild();
    auto self = std::static_pointer_cast<Element<AsyncValue<T>>>(this->shared_from_this());
    runAsyncBuild<T>(std::move(task), self, generation, def, nullptr);
}

template <class N>
void NotifierElement<N>::build(Reason) {
    auto state = this->beginBuild();
    try {
        if (!notifier) {
            notifier = def->create();
            NotifierAccessor::attach(
                *notifier, std::static_pointer_cast<Element<typename N::State>>(this->shared_from_this()));
        }
        auto v = def->callBuild(*notifier);
        this->endBuild();
        this->setValue(std::move(v));
    } catch (...) {
        this->endBuild();
        this->setError(std::current_exception());
    }
}

template <class N>
void AsyncNotifierElement<N>::build(Reason reason) {
    using T = typename N::State;
    auto state = this->beginBuild();
    const auto generation = this->generation;
    auto loading = loadingAfter<T>(this->value, reason);
    this->setValue(loading);
    QCoro::Task<T> task;
    try {
        if (!notifier) {
            notifier = def->create();
            NotifierAccessor::attach(
                *notifier, std::static_pointer_cast<Element<AsyncValue<T>>>(this->shared_from_this()));
        }
        task = def->callBuild(*notifier);
    } catch (...) {
        this->endBuild();
        this->setValue(loading.withError(std::current_exception()));
        return;
    }
    this->endBuild();
    auto self = std::static_pointer_cast<Element<AsyncValue<T>>>(this->shared_from_this());
    runAsyncBuild<T>(std::move(task), self, generation, def, notifier);
}

}  // namespace detail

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

#pragma once
// The holder kinds: Provider and FutureProvider (built by a function of the Ref),
// NotifierProvider and AsyncNotifierProvider (built by a notifier object, whose bases Notifier
// and AsyncNotifier are here too). A part of state/container.h.

#include "state/async_value.h"
#include "state/detail/builds.h"
#include "state/ref.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace kivo::state {

namespace detail {

// What Provider (R = T) and FutureProvider (R = Task<T>) share.
template <class R>
class ComputedHolder : public ProviderBase<ValueOf<R>> {
public:
    using Build = std::function<R(typename BuildKind<R>::Input)>;

    ComputedHolder(std::string name, Build build, Options options = {})
        : ProviderBase<ValueOf<R>>(Internal{}, {},
                                   makeDef(std::move(name), std::move(build), options)) {
        this->key_.identity = this->def_.get();
    }
    ComputedHolder(Internal, ProviderKey key, std::shared_ptr<const DefBase> def)
        : ProviderBase<ValueOf<R>>(Internal{}, std::move(key), std::move(def)) {}

    // The holder builds with this instead.
    Override overrideWith(Build build) const {
        return editedOverride<ComputeDef<R>>(
            this->key_, false, [build](ComputeDef<R>& d, const ProviderKey&) { d.fn = build; });
    }

    static std::shared_ptr<const DefBase> makeDef(std::string name, Build build, Options options) {
        auto d = std::make_shared<ComputeDef<R>>();
        d->name = std::move(name);
        d->keepAlive = options.keepAlive;
        d->fn = std::move(build);
        return d;
    }
};

}  // namespace detail

// A value computed from other holders: build is T(Ref&).
template <class T>
class Provider : public detail::ComputedHolder<T> {
public:
    using detail::ComputedHolder<T>::ComputedHolder;
};

// An async value: build is a coroutine Task<T>(Ref). Take the Ref by value; never use a
// capturing lambda as the coroutine (a named function or a capture-less lambda).
template <class T>
class FutureProvider : public detail::ComputedHolder<QCoro::Task<T>> {
public:
    using detail::ComputedHolder<QCoro::Task<T>>::ComputedHolder;

    using ProviderBase<AsyncValue<T>>::overrideWithValue;
    // Data at once.
    Override overrideWithValue(T data) const {
        return this->overrideWithValue(AsyncValue<T>::data(std::move(data)));
    }
};

namespace detail {

// What Notifier (V = T) and AsyncNotifier (V = AsyncValue<T>) share.
template <class V>
class NotifierHandle : public NotifierBase {
public:
    const V& state() const {
        if (!element_ || !element_->value)
            throw std::logic_error("notifier state read before build");
        return *element_->value;
    }
    void setState(V next) {
        if (element_ && !element_->disposed) element_->setValue(std::move(next));
    }
    Ref ref() const {
        if (!element_) throw DisposedError("notifier used before its holder built it");
        return Ref(element_->ref);
    }
    bool mounted() const { return element_ && !element_->disposed; }
    std::shared_ptr<const void> guard() { return shared_from_this(); }

private:
    friend struct NotifierAccessor;
    std::shared_ptr<Element<V>> element_;
};

}  // namespace detail

// Base of a notifier: a holder whose operations replace its state.
//   struct Counter : Notifier<int> { int build() { return 0; } void add() { setState(state() + 1); } };
// An operation that awaits begins with `auto keep = guard();` so the object outlives the await;
// setState after the holder was disposed does nothing.
template <class T>
class Notifier : public detail::NotifierHandle<T> {
public:
    using State = T;

    template <class F>
    void update(F&& f) {
        if (this->mounted()) this->setState(std::forward<F>(f)(this->state()));
    }
};

// Base of an async notifier: build is a member coroutine Task<T>() (kept alive while it runs).
template <class T>
class AsyncNotifier : public detail::NotifierHandle<AsyncValue<T>> {
public:
    using State = T;

    void setData(T data) { this->setState(AsyncValue<T>::data(std::move(data))); }
};

namespace detail {

template <class N>
std::function<std::shared_ptr<N>()> defaultFactory() {
    return [] { return std::make_shared<N>(); };
}

template <class T>
QCoro::Task<T> readyTask(T value) {
    co_return value;
}

// A build result of kind R holding s at once.
template <class R, class S>
R readyResult(S s) {
    if constexpr (BuildKind<R>::async)
        return readyTask(std::move(s));
    else
        return s;
}

// What NotifierProvider (R = State) and AsyncNotifierProvider (R = Task<State>) share.
template <class N, class R>
class NotifierHolder : public ProviderBase<ValueOf<R>> {
public:
    using State = typename N::State;
    using Factory = std::function<std::shared_ptr<N>()>;

    explicit NotifierHolder(std::string name, Options options = {})
        : NotifierHolder(std::move(name), defaultFactory<N>(), options) {}
    NotifierHolder(std::string name, Factory factory, Options options = {})
        : ProviderBase<ValueOf<R>>(Internal{}, {},
                                   makeDef(std::move(name), std::move(factory),
                                           [](N& n) { return n.build(); }, options)) {
        this->key_.identity = this->def_.get();
    }
    NotifierHolder(Internal, ProviderKey key, std::shared_ptr<const DefBase> def)
        : ProviderBase<ValueOf<R>>(Internal{}, std::move(key), std::move(def)) {}

    NotifierAccess<N> notifier() const { return NotifierAccess<N>(this->key_, this->def_); }

    // The real notifier, starting from this state instead of its build.
    Override overrideWithState(State s) const {
        return editedOverride<NotifierDef<N, R>>(
            this->key_, false, [s](NotifierDef<N, R>& d, const ProviderKey&) {
                d.callBuild = [s](N&) { return readyResult<R>(s); };
            });
    }
    // Another notifier object (for instance a subclass); its build() runs as N::build().
    Override overrideWith(Factory factory) const {
        return editedOverride<NotifierDef<N, R>>(
            this->key_, false,
            [factory](NotifierDef<N, R>& d, const ProviderKey&) { d.create = factory; });
    }

    static std::shared_ptr<const DefBase> makeDef(std::string name, Factory factory,
                                                  std::function<R(N&)> callBuild, Options options) {
        auto d = std::make_shared<NotifierDef<N, R>>();
        d->name = std::move(name);
        d->keepAlive = options.keepAlive;
        d->create = std::move(factory);
        d->callBuild = std::move(callBuild);
        return d;
    }
};

}  // namespace detail

// A notifier holder: N derives from Notifier<State> and has `State build()`.
template <class N>
class NotifierProvider : public detail::NotifierHolder<N, typename N::State> {
public:
    using detail::NotifierHolder<N, typename N::State>::NotifierHolder;
};

// An async notifier holder: N derives from AsyncNotifier<State> and has the member coroutine
// `Task<State> build()`.
template <class N>
class AsyncNotifierProvider : public detail::NotifierHolder<N, QCoro::Task<typename N::State>> {
public:
    using detail::NotifierHolder<N, QCoro::Task<typename N::State>>::NotifierHolder;
};

}  // namespace kivo::state

#pragma once
// The holder kinds: Provider, FutureProvider, NotifierProvider, AsyncNotifierProvider, and the
// notifier bases Notifier and AsyncNotifier. A part of state/container.h.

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

}  // namespace kivo::state

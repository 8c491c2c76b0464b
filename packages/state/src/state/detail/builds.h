#pragma once
// How each kind of holder builds: plain, async, notifier and async notifier definitions and
// their elements. A part of state/container.h.

#include "state/async_value.h"
#include "state/detail/element.h"
#include "state/ref.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kivo::state::detail {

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

}  // namespace kivo::state::detail

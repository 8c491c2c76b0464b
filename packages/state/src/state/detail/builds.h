#pragma once
// How holders build. What a build returns, R, makes the kind: a value (plain and notifier
// holders) or a task of the data (async ones, whose value is AsyncValue<T>). A build starts
// from a Ref (plain and async holders) or from the holder's notifier object. A part of
// state/container.h.

#include "state/async_value.h"
#include "state/detail/element.h"
#include "state/ref.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kivo::state::detail {

template <class R>
struct BuildKind {
    static constexpr bool async = false;
    using Value = R;
    using Input = Ref&;
};
template <class T>
struct BuildKind<QCoro::Task<T>> {
    static constexpr bool async = true;
    using Data = T;
    using Value = AsyncValue<T>;
    using Input = Ref;  // the coroutine keeps its own copy
};
template <class R>
using ValueOf = typename BuildKind<R>::Value;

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

// An element whose builds return R; start() is what its definition does.
template <class R>
struct BuildingElement : Element<ValueOf<R>> {
    using Keep = std::pair<std::shared_ptr<const void>, std::shared_ptr<const void>>;

    // One build: the value, or the task of the data.
    virtual R start(Ref& ref) = 0;
    // What a running async build needs until it ends: the definition (it holds a family's
    // argument) and the notifier object.
    virtual Keep keep() const = 0;

    void build(Reason reason) override {
        Ref ref(this->beginBuild());
        if constexpr (BuildKind<R>::async) {
            using T = typename BuildKind<R>::Data;
            const auto generation = this->generation;
            auto loading = loadingAfter<T>(this->value, reason);
            this->setValue(loading);
            R task;
            try {
                task = start(ref);
            } catch (...) {
                this->endBuild();
                this->setValue(loading.withError(std::current_exception()));
                return;
            }
            this->endBuild();
            auto self = std::static_pointer_cast<Element<AsyncValue<T>>>(this->shared_from_this());
            auto [keep1, keep2] = keep();
            runAsyncBuild<T>(std::move(task), self, generation, std::move(keep1), std::move(keep2));
        } else {
            (void)reason;
            try {
                auto v = start(ref);
                this->endBuild();
                this->setValue(std::move(v));
            } catch (...) {
                this->endBuild();
                this->setError(std::current_exception());
            }
        }
    }
};

// A new element E of the definition def.
template <class E>
std::shared_ptr<ElementBase> newElement(const std::shared_ptr<const DefBase>& def) {
    auto e = std::make_shared<E>();
    e->def = std::static_pointer_cast<typename decltype(E::def)::element_type>(def);
    return e;
}

// Plain and async holders: the build is a function of the Ref.
template <class R>
struct ComputeDef;

template <class R>
struct ComputeElement final : BuildingElement<R> {
    std::shared_ptr<const ComputeDef<R>> def;
    R start(Ref& ref) override { return def->fn(ref); }
    typename BuildingElement<R>::Keep keep() const override { return {def, nullptr}; }
};

template <class R>
struct ComputeDef final : DefBase {
    using Fn = std::function<R(typename BuildKind<R>::Input)>;
    Fn fn;
    std::shared_ptr<ElementBase> createElement(
        const std::shared_ptr<const DefBase>& self) const override {
        return newElement<ComputeElement<R>>(self);
    }
};

// Notifier holders: the element makes its notifier N once, then each build calls it.
template <class N, class R>
struct NotifierDef;

template <class N, class R>
struct NotifierElement final : BuildingElement<R>, NotifierSlot<N> {
    std::shared_ptr<const NotifierDef<N, R>> def;
    R start(Ref&) override {
        if (!this->notifier) {
            this->notifier = def->create();
            NotifierAccessor::attach(*this->notifier, std::static_pointer_cast<Element<ValueOf<R>>>(
                                                          this->shared_from_this()));
        }
        return def->callBuild(*this->notifier);
    }
    typename BuildingElement<R>::Keep keep() const override { return {def, this->notifier}; }
    void releaseResources() override {
        // May destroy the notifier; the caller holds this element alive.
        auto n = std::move(this->notifier);
    }
};

template <class N, class R>
struct NotifierDef final : DefBase {
    std::function<std::shared_ptr<N>()> create;
    std::function<R(N&)> callBuild;
    std::shared_ptr<ElementBase> createElement(
        const std::shared_ptr<const DefBase>& self) const override {
        return newElement<NotifierElement<N, R>>(self);
    }
};

}  // namespace kivo::state::detail

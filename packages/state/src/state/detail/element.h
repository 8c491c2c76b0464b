#pragma once
// Elements: the live instance of a holder in one container, with its value, its listeners and
// the state of its current build; the scheduler that rebuilds and disposes them; reaching an
// element's notifier and awaiting its data. A part of state/container.h.

#include "state/async_value.h"
#include "state/basics.h"
#include "state/detail/keys.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kivo::state::detail {

struct Core;
struct ElementBase;
struct RefState;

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
Subscription Element<V>::subscribe(Listener<V> l) {
    auto id = addListener(std::move(l));
    std::weak_ptr<Element<V>> weak = std::static_pointer_cast<Element<V>>(shared_from_this());
    return Subscription([weak, id] {
        if (auto e = weak.lock()) e->removeListener(id);
    });
}

struct NotifierBase : std::enable_shared_from_this<NotifierBase> {
    virtual ~NotifierBase() = default;
};

struct NotifierAccessor {
    template <class N, class E>
    static void attach(N& n, const std::shared_ptr<E>& e) {
        n.element_ = e;
    }
};

// The notifier object of a notifier element, whatever its build returns.
template <class N>
struct NotifierSlot {
    std::shared_ptr<N> notifier;
};

template <class N>
std::shared_ptr<N> notifierOf(const std::shared_ptr<ElementBase>& e) {
    e->ensureFresh();
    auto* slot = dynamic_cast<NotifierSlot<N>*>(e.get());
    if (!slot) throw std::logic_error(e->name + " has no notifier (overridden with a value?)");
    if (!slot->notifier) throw DisposedError(e->name + " is disposed");
    return slot->notifier;
}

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

}  // namespace kivo::state::detail

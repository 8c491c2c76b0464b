#pragma once
// A one-shot value that a coroutine can await: the navigator's push results and the stdio
// channel's pending replies. The waiter is always resumed on a later turn of the event loop,
// never inside complete(): whoever completes (a pop, a destructor) finishes its own work
// before the awaiting code runs, and a QPointer it holds is already cleared if its object died.
//
// QCoro 0.8 never destroys a suspended Task frame, so a Completion that is never completed
// leaks its waiter: owners complete every Completion they hold when they go away.

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kivo::platform {

namespace detail {
// Resumes `handle` from the event loop of the application object's thread (at once when
// there is no application object).
void resumeLater(std::coroutine_handle<> handle);

struct NextTurnAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { resumeLater(handle); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// co_await nextEventLoopTurn(): lets the caller's stack unwind before going on.
inline detail::NextTurnAwaiter nextEventLoopTurn() { return {}; }

template <typename T>
class Completion {
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiter = handle; }
        T await_resume() { return std::move(*state->value); }
    };

    static QCoro::Task<T> waitOn(std::shared_ptr<State> state) {
        // A named awaiter: g++ 12 destroys a temporary awaiter twice in `co_return co_await`.
        Awaiter awaiter{std::move(state)};
        T value = co_await awaiter;
        co_return value;
    }

public:
    Completion() : state_(std::make_shared<State>()) {}

    bool isDone() const { return state_->value.has_value(); }

    // The first call wins; later ones return false and change nothing.
    bool complete(T value) {
        if (state_->value) return false;
        state_->value = std::move(value);
        if (auto waiter = std::exchange(state_->waiter, {})) detail::resumeLater(waiter);
        return true;
    }

    // One waiter per Completion. The task keeps the shared state alive, not the owner.
    QCoro::Task<T> wait() const { return waitOn(state_); }

private:
    std::shared_ptr<State> state_;
};

}  // namespace kivo::platform

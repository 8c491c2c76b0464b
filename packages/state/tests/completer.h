#pragma once
// A hand-driven awaitable: a build awaits it, the test completes it (the coroutine resumes
// inside complete()).

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kivo::state::test {

template <class T>
class Completer {
public:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        std::shared_ptr<State> s;
        bool await_ready() const noexcept { return s->value || s->error; }
        void await_suspend(std::coroutine_handle<> h) { s->waiters.push_back(h); }
        T await_resume() {
            if (s->error) std::rethrow_exception(s->error);
            return *s->value;
        }
    };

    Awaiter wait() const { return Awaiter{s_}; }
    bool waiting() const { return !s_->waiters.empty(); }
    void complete(T v) {
        s_->value = std::move(v);
        resume();
    }
    void fail(const std::string& message) {
        s_->error = std::make_exception_ptr(std::runtime_error(message));
        resume();
    }

private:
    void resume() {
        auto w = std::move(s_->waiters);
        s_->waiters.clear();
        for (auto h : w) h.resume();
    }
    std::shared_ptr<State> s_ = std::make_shared<State>();
};

}  // namespace kivo::state::test

#pragma once
// Small public types of the state container: holder options, the error of a gone holder and
// the handle of a subscription. A part of state/container.h, the header to include.

#include <functional>
#include <stdexcept>
#include <utility>

namespace kivo::state {

struct Options {
    bool keepAlive = false;
};

// Thrown by a Ref whose build was replaced or whose holder (or container) is gone.
class DisposedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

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

}  // namespace kivo::state

#pragma once
// Monotonic time and single-shot wake-ups, injected so that timed logic (the exercise
// countdown, the silent audio clock) runs the same against the real clock and against a
// manual one in tests.

#include <chrono>
#include <functional>
#include <memory>

namespace kivo::platform {

// Time since an arbitrary start of a monotonic clock.
using MonotonicTime = std::chrono::nanoseconds;

// One pending wake-up. setAt() replaces the previous deadline; the callback runs once per
// deadline, on the event loop of the thread that created the alarm, never inside setAt().
// Destroying the alarm cancels it.
class Alarm {
public:
    virtual ~Alarm() = default;
    virtual void setAt(MonotonicTime deadline) = 0;
    virtual void cancel() = 0;
    virtual bool isSet() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual MonotonicTime now() const = 0;
    virtual std::unique_ptr<Alarm> createAlarm(std::function<void()> ring) = 0;
};

// std::chrono::steady_clock, with alarms on precise single-shot Qt timers (millisecond
// resolution, never early: a deadline between two milliseconds waits for the later one).
class SteadyClock final : public Clock {
public:
    MonotonicTime now() const override;
    std::unique_ptr<Alarm> createAlarm(std::function<void()> ring) override;
};

}  // namespace kivo::platform

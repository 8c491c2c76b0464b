#pragma once
// A pausable countdown with a preset in milliseconds.
//
// It behaves as if refreshed every millisecond of running time, but it wakes only when
// something observable happens: the remaining time is computed on demand from the clock,
// and one single-shot alarm is set for the next change of the whole-second value (or the
// end). Observable behaviour:
//   - remaining = preset - running time (time between each start and the following stop),
//     never below 0; remainingMs() computes it when asked.
//   - seconds() is the whole-second value (remaining ms / 1000, rounded down) as last
//     published; before the first refresh it is the preset's.
//   - The second handler is called with each new whole-second value. The first refresh,
//     1 ms of running time after a start, always reports (so a 10 000 ms preset reports
//     9 first); a resume reports nothing until the value changes.
//   - At 0 ms remaining the countdown stops and calls the end handler once. Starting it
//     again at 0 ends it again on its first refresh.
//   - start() while running and stop() while stopped do nothing. reset() stops without the
//     end handler, forgets the running time and the last reported value, publishes the
//     preset's whole seconds and reports them to the second handler from the event loop.
// Handlers may stop, reset, restart or destroy the countdown.

#include "platform/timing/clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kivo::platform {

class Countdown {
public:
    struct Handlers {
        // A new whole-second value reached the second handler.
        std::function<void(std::int64_t seconds)> onSecond{};
        // The countdown reached 0 and stopped.
        std::function<void()> onEnd{};
        // Running state changed (start, stop, reset, end): for views and keep-screen-on.
        std::function<void()> onRunningChanged{};
    };

    Countdown(Clock& clock, std::chrono::milliseconds preset, Handlers handlers);
    ~Countdown();
    Countdown(const Countdown&) = delete;
    Countdown& operator=(const Countdown&) = delete;

    void start();
    void stop();
    void reset();

    bool isRunning() const { return running_; }
    std::chrono::milliseconds preset() const { return preset_; }
    std::int64_t remainingMs() const;
    std::int64_t seconds() const { return seconds_; }
    // Alarms rung so far (the benchmark counts them).
    std::uint64_t wakeups() const { return wakeups_; }

private:
    MonotonicTime runningTime() const;
    std::int64_t remainingAt(MonotonicTime running) const;
    void ring();
    void schedule();

    Clock& clock_;
    std::chrono::milliseconds preset_;
    Handlers handlers_;
    std::unique_ptr<Alarm> alarm_;
    bool running_ = false;
    MonotonicTime startedAt_{};
    MonotonicTime runBefore_{};  // running time of the earlier runs
    std::optional<std::int64_t> lastReported_;
    std::int64_t seconds_ = 0;
    bool resetReportPending_ = false;
    std::uint64_t wakeups_ = 0;
    std::uint64_t generation_ = 0;  // bumped by start/stop/reset, so a ring sees them
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kivo::platform

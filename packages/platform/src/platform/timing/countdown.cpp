#include "platform/timing/countdown.h"

#include <algorithm>

namespace kivo::platform {

namespace {
constexpr MonotonicTime kRefresh = std::chrono::milliseconds(1);

std::int64_t wholeMs(MonotonicTime t) {
    return std::chrono::floor<std::chrono::milliseconds>(t).count();
}
}  // namespace

Countdown::Countdown(Clock& clock, std::chrono::milliseconds preset, Handlers handlers)
    : clock_(clock),
      preset_(std::max(preset, std::chrono::milliseconds(0))),
      handlers_(std::move(handlers)),
      seconds_(preset_.count() / 1000) {
    alarm_ = clock_.createAlarm([this] { ring(); });
}

Countdown::~Countdown() { *alive_ = false; }

MonotonicTime Countdown::runningTime() const {
    return runBefore_ + (running_ ? clock_.now() - startedAt_ : MonotonicTime::zero());
}

std::int64_t Countdown::remainingAt(MonotonicTime running) const {
    return std::max<std::int64_t>(0, preset_.count() - wholeMs(running));
}

std::int64_t Countdown::remainingMs() const { return remainingAt(runningTime()); }

void Countdown::start() {
    if (running_) return;
    ++generation_;
    startedAt_ = clock_.now();
    running_ = true;
    schedule();
    if (handlers_.onRunningChanged) handlers_.onRunningChanged();
}

void Countdown::stop() {
    if (!running_) return;
    ++generation_;
    runBefore_ += clock_.now() - startedAt_;
    running_ = false;
    schedule();
    if (handlers_.onRunningChanged) handlers_.onRunningChanged();
}

void Countdown::reset() {
    ++generation_;
    const bool wasRunning = running_;
    running_ = false;
    runBefore_ = MonotonicTime::zero();
    lastReported_.reset();
    seconds_ = preset_.count() / 1000;
    resetReportPending_ = true;
    schedule();
    if (wasRunning && handlers_.onRunningChanged) handlers_.onRunningChanged();
}

void Countdown::schedule() {
    const MonotonicTime now = clock_.now();
    std::optional<MonotonicTime> next;
    if (resetReportPending_) next = now;
    if (running_) {
        // Running time at which the next thing happens: the first refresh after a start,
        // the whole-second value dropping below the last reported one, or the end.
        std::int64_t targetMs = preset_.count();
        if (lastReported_ && *lastReported_ >= 1)
            targetMs = preset_.count() - 1000 * *lastReported_ + 1;
        if (!lastReported_) targetMs = 0;
        MonotonicTime at = startedAt_ + (std::chrono::milliseconds(targetMs) - runBefore_);
        at = std::max(at, startedAt_ + kRefresh);
        if (!next || at < *next) next = at;
    }
    if (next)
        alarm_->setAt(*next);
    else
        alarm_->cancel();
}

void Countdown::ring() {
    ++wakeups_;
    auto alive = alive_;
    const std::uint64_t generation = generation_;
    if (resetReportPending_) {
        resetReportPending_ = false;
        lastReported_ = seconds_;
        if (handlers_.onSecond) handlers_.onSecond(seconds_);
        if (!*alive) return;
        if (generation != generation_) return;  // the handler rescheduled
    }
    if (running_ && clock_.now() >= startedAt_ + kRefresh) {
        const std::int64_t remaining = remainingMs();
        const std::int64_t s = remaining / 1000;
        if (!lastReported_ || *lastReported_ != s) {
            lastReported_ = s;
            seconds_ = s;
            if (handlers_.onSecond) handlers_.onSecond(s);
            if (!*alive || generation != generation_) return;
        }
        if (remaining == 0) {
            ++generation_;
            runBefore_ += clock_.now() - startedAt_;
            running_ = false;
            alarm_->cancel();
            if (handlers_.onRunningChanged) handlers_.onRunningChanged();
            if (!*alive) return;
            if (handlers_.onEnd) handlers_.onEnd();
            return;
        }
    }
    schedule();
}

}  // namespace kivo::platform

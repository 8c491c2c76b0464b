#pragma once
// A clock that moves only when told to, for tests: advance() rings every alarm that falls
// due on the way, in deadline order, with now() at that alarm's deadline. Alarms set while
// ringing ring in the same advance when they fall due before its end.

#include "platform/timing/clock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kivo::platform {

class ManualClock final : public Clock {
public:
    MonotonicTime now() const override { return now_; }
    std::unique_ptr<Alarm> createAlarm(std::function<void()> ring) override;

    // Moves the time forward by `by` (zero: rings only what is already due).
    void advance(MonotonicTime by);
    void advanceTo(MonotonicTime time);
    // Alarms rung so far.
    std::uint64_t rings() const { return rings_; }
    // The earliest pending deadline, if any.
    bool hasPendingAlarm() const;

private:
    struct Entry;
    friend class ManualAlarm;
    MonotonicTime now_{};
    std::uint64_t rings_ = 0;
    std::uint64_t order_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace kivo::platform

#include "platform/timing/manual_clock.h"

#include <algorithm>

namespace kivo::platform {

struct ManualClock::Entry {
    std::function<void()> ring;
    MonotonicTime deadline{};
    std::uint64_t order = 0;  // earlier settings ring first at equal deadlines
    bool set = false;
    bool alive = true;
};

class ManualAlarm final : public Alarm {
public:
    ManualAlarm(ManualClock& clock, std::shared_ptr<ManualClock::Entry> entry)
        : clock_(clock), entry_(std::move(entry)) {}
    ~ManualAlarm() override {
        entry_->alive = false;
        entry_->set = false;
    }
    void setAt(MonotonicTime deadline) override {
        entry_->deadline = deadline;
        entry_->order = ++clock_.order_;
        entry_->set = true;
    }
    void cancel() override { entry_->set = false; }
    bool isSet() const override { return entry_->set; }

private:
    ManualClock& clock_;
    std::shared_ptr<ManualClock::Entry> entry_;
};

std::unique_ptr<Alarm> ManualClock::createAlarm(std::function<void()> ring) {
    auto entry = std::make_shared<Entry>();
    entry->ring = std::move(ring);
    std::erase_if(entries_, [](const auto& e) { return !e->alive; });
    entries_.push_back(entry);
    return std::make_unique<ManualAlarm>(*this, std::move(entry));
}

void ManualClock::advance(MonotonicTime by) { advanceTo(now_ + by); }

void ManualClock::advanceTo(MonotonicTime time) {
    for (;;) {
        std::shared_ptr<Entry> next;
        for (const auto& e : entries_) {
            if (!e->alive || !e->set || e->deadline > time) continue;
            if (!next || e->deadline < next->deadline ||
                (e->deadline == next->deadline && e->order < next->order))
                next = e;
        }
        if (!next) break;
        now_ = std::max(now_, next->deadline);
        next->set = false;
        ++rings_;
        auto ring = next->ring;  // the callback may destroy its alarm
        ring();
    }
    now_ = std::max(now_, time);
}

bool ManualClock::hasPendingAlarm() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const auto& e) { return e->alive && e->set; });
}

}  // namespace kivo::platform

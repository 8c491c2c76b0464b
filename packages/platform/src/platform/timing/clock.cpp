#include "platform/timing/clock.h"

#include <QTimer>

namespace kivo::platform {

namespace {

class TimerAlarm final : public Alarm {
public:
    explicit TimerAlarm(std::function<void()> ring) : ring_(std::move(ring)) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            set_ = false;
            // The callback may destroy this alarm: copy it first.
            auto ring = ring_;
            ring();
        });
    }

    void setAt(MonotonicTime deadline) override {
        const auto wait = deadline - SteadyClock().now();
        // Round up: a timer that rang a fraction of a millisecond early would only be set again.
        const auto ms = wait <= MonotonicTime::zero()
                            ? std::chrono::milliseconds(0)
                            : std::chrono::ceil<std::chrono::milliseconds>(wait);
        set_ = true;
        timer_.start(ms);
    }
    void cancel() override {
        set_ = false;
        timer_.stop();
    }
    bool isSet() const override { return set_; }

private:
    std::function<void()> ring_;
    QTimer timer_;
    bool set_ = false;
};

}  // namespace

MonotonicTime SteadyClock::now() const {
    return std::chrono::duration_cast<MonotonicTime>(
        std::chrono::steady_clock::now().time_since_epoch());
}

std::unique_ptr<Alarm> SteadyClock::createAlarm(std::function<void()> ring) {
    return std::make_unique<TimerAlarm>(std::move(ring));
}

}  // namespace kivo::platform

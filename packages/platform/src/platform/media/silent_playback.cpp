#include "platform/media/silent_playback.h"

#include <algorithm>

namespace kivo::platform {

SilentPlayback::SilentPlayback(Clock& clock, std::function<void()> onEnd)
    : clock_(clock), onEnd_(std::move(onEnd)) {
    alarm_ = clock_.createAlarm([this] {
        base_ = duration_;
        playing_ = false;
        auto end = onEnd_;  // may replace the item or destroy this
        if (end) end();
    });
}

void SilentPlayback::setItem(qint64 durationMs) {
    alarm_->cancel();
    duration_ = std::max<qint64>(0, durationMs);
    base_ = 0;
    playing_ = false;
}

void SilentPlayback::play() {
    if (playing_) return;
    playing_ = true;
    startedAt_ = clock_.now();
    alarm_->setAt(startedAt_ + std::chrono::milliseconds(duration_ - base_));
}

void SilentPlayback::pause() {
    if (!playing_) return;
    base_ = position();
    playing_ = false;
    alarm_->cancel();
}

qint64 SilentPlayback::position() const {
    if (!playing_) return base_;
    const auto played =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - startedAt_).count();
    return std::min(duration_, base_ + played);
}

}  // namespace kivo::platform

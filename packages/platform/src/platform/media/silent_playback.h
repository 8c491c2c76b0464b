#pragma once
// Keeps the time of an item of known length without sounding it: position, pause, and the
// end when the length has played. Used where there is nothing to play on (no audio device)
// and by the scripted backend of tests.

#include "platform/timing/clock.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace kivo::platform {

class SilentPlayback {
public:
    SilentPlayback(Clock& clock, std::function<void()> onEnd);

    // A new item of `durationMs`, at its start, paused.
    void setItem(qint64 durationMs);
    void play();
    void pause();
    bool isPlaying() const { return playing_; }
    qint64 position() const;

private:
    Clock& clock_;
    std::function<void()> onEnd_;
    std::unique_ptr<Alarm> alarm_;
    qint64 duration_ = 0;
    qint64 base_ = 0;  // position when last started
    MonotonicTime startedAt_{};
    bool playing_ = false;
};

}  // namespace kivo::platform

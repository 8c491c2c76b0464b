#pragma once
// An AudioBackend that sounds nothing and keeps time on a Clock, for tests of the playlist
// logic and of what uses it: every load answers on the clock's next ring, items last their
// scripted length, and URLs marked as failing fail to load. Everything it does is logged.

#include "platform/media/audio_player.h"
#include "platform/media/silent_playback.h"
#include "platform/timing/clock.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kivo::platform {

class ScriptedAudioBackend final : public AudioBackend {
public:
    struct Entry {
        enum class Kind { load, loaded, failed, play, pause, ended, unload };
        Kind kind;
        QUrl url;
        MonotonicTime at;
        bool operator==(const Entry&) const = default;
    };

    explicit ScriptedAudioBackend(Clock& clock);

    void setDuration(const QUrl& url, qint64 ms) { durations_[url] = ms; }
    void setDefaultDuration(qint64 ms) { defaultDuration_ = ms; }
    void failToLoad(const QUrl& url) { failing_.insert(url); }
    // Called with each new log entry.
    void setObserver(std::function<void(const Entry&)> observer) { observer_ = std::move(observer); }

    const std::vector<Entry>& log() const { return log_; }
    // The URLs that started sounding (a play of a loaded item at its start), in order.
    std::vector<QUrl> started() const;
    // The URLs that played to their end, in order.
    std::vector<QUrl> finished() const;
    QUrl current() const { return current_; }
    bool isSounding() const { return playback_.isPlaying(); }

    void setEventSink(EventSink sink) override { sink_ = std::move(sink); }
    std::uint64_t load(const QUrl& url) override;
    void unload() override;
    void play() override;
    void pause() override;
    qint64 position() const override { return playback_.position(); }

private:
    void record(Entry::Kind kind);
    void answer();

    Clock& clock_;
    EventSink sink_;
    SilentPlayback playback_;
    std::unique_ptr<Alarm> answerAlarm_;
    std::function<void(const Entry&)> observer_;
    std::map<QUrl, qint64> durations_;
    std::set<QUrl> failing_;
    qint64 defaultDuration_ = 1500;
    std::vector<Entry> log_;
    QUrl current_;
    std::uint64_t id_ = 0;
    bool loaded_ = false;
};

}  // namespace kivo::platform

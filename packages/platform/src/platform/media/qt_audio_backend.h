#pragma once
// The AudioBackend over QMediaPlayer (the media backend chosen by selectMediaBackend()).
//
// The ffmpeg backend of Qt 6.4 crashes writing to an audio output when the machine has no
// audio device, and without an output it does not advance audio-only media. So an item is
// played through the device when one exists; otherwise it is still loaded (which checks it
// and gives its length) and its time is kept silently, so the playlist advances as it would
// with sound.
//
// Network items go through an optional resolver first (for example the file cache): the
// ffmpeg backend opens a source synchronously inside setSource(), and a slow server would
// stall the GUI thread there.

#include "platform/media/audio_player.h"
#include "platform/media/silent_playback.h"
#include "platform/timing/clock.h"

#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kivo::platform {

class QtAudioBackend final : public QObject, public AudioBackend {
    Q_OBJECT
public:
    // A playable URL (a local file) for a network URL, or nothing when it cannot be had.
    using Resolver = std::function<QCoro::Task<std::optional<QUrl>>(QUrl)>;

    explicit QtAudioBackend(QObject* parent = nullptr);
    ~QtAudioBackend() override;

    void setResolver(Resolver resolver) { resolver_ = std::move(resolver); }
    // True while items sound through a device; false while their time is kept silently.
    bool isAudible() const { return audible_; }

    void setEventSink(EventSink sink) override { sink_ = std::move(sink); }
    std::uint64_t load(const QUrl& url) override;
    void unload() override;
    void play() override;
    void pause() override;
    qint64 position() const override;

private:
    friend QCoro::Task<> resolveThenOpen(QPointer<QtAudioBackend>, std::uint64_t, QUrl, Resolver);
    void open(std::uint64_t id, const QUrl& url);
    void post(std::uint64_t id, Event event, const QString& detail = {});
    void fail(const QString& detail);
    void onStatus(QMediaPlayer::MediaStatus status);

    SteadyClock clock_;
    QMediaPlayer player_;
    QAudioOutput output_;
    SilentPlayback silent_;
    EventSink sink_;
    Resolver resolver_;
    std::uint64_t id_ = 0;
    bool audible_ = false;
    bool opened_ = false;   // the current item reached the player
    bool loaded_ = false;
    bool played_ = false;  // an end only counts for an item that was played
    bool failed_ = false;
};

}  // namespace kivo::platform

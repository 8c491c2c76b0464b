#pragma once
// An audio player over a playlist that grows while it plays.
//
//   auto playlist = std::make_shared<AudioPlaylist>();
//   AudioPlayer player(std::make_unique<QtAudioBackend>());
//   player.setSource(playlist);            // preloads the first item once there is one
//   playlist->append(nameUrl);
//   player.play();                         // plays to the end of the list, then waits
//   playlist->append(cueUrl);
//   player.seekToItem(playlist->size() - 1);   // jumps to the sound just appended
//   player.stop();                         // pauses; play() continues where it stopped
//
// Items play in order. An empty URL or an item that fails to load or play is skipped and
// the next one plays on (itemFailed). After the last item the player is completed: it
// stays there while items are appended, until seekToItem() (or play() once it has items
// past the one it finished). Emptying the playlist goes back to its start.
//
// The player is the playlist logic; what actually decodes and sounds is an AudioBackend
// (QtAudioBackend, or ScriptedAudioBackend in tests).

#include "platform/media/audio_playlist.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>

namespace kivo::platform {

// One item at a time. Answers load() with `loaded` or `failed`, and a played item with
// `ended` (or `failed`), each tagged with the id load() returned; never from inside a call.
class AudioBackend {
public:
    enum class Event { loaded, ended, failed };
    using EventSink = std::function<void(std::uint64_t loadId, Event event, const QString& detail)>;

    virtual ~AudioBackend() = default;
    virtual void setEventSink(EventSink sink) = 0;
    // Replaces the current item by `url`, at its start, paused.
    virtual std::uint64_t load(const QUrl& url) = 0;
    virtual void unload() = 0;
    // Only for a loaded item.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Milliseconds into the current item.
    virtual qint64 position() const = 0;
};

class AudioPlayer : public QObject {
    Q_OBJECT
public:
    explicit AudioPlayer(std::unique_ptr<AudioBackend> backend, QObject* parent = nullptr);
    ~AudioPlayer() override;

    // `preload`: load the current item as soon as it exists, so that play() sounds at once.
    void setSource(std::shared_ptr<AudioPlaylist> playlist, bool preload = true);
    const std::shared_ptr<AudioPlaylist>& source() const { return playlist_; }

    void play();
    // Pauses; the item and the position stay.
    void stop();
    // To the start of item `index`; false (and nothing changes) when there is no such item.
    bool seekToItem(int index);

    // play() was asked for and stop() not since.
    bool isPlaying() const { return playing_; }
    // The item playing or next to play; the playlist's size once completed.
    int currentIndex() const { return index_; }
    bool isCompleted() const { return completed_; }
    // Milliseconds into the current item (0 while it loads).
    qint64 position() const;

    AudioBackend& backend() { return *backend_; }

signals:
    void currentIndexChanged(int index);
    void itemFailed(int index, const QString& reason);
    void completedChanged(bool completed);

private:
    void onBackend(std::uint64_t loadId, AudioBackend::Event event, const QString& detail);
    void onAppended(int index);
    void onCleared();
    void loadCurrent();
    void advance();
    void setIndex(int index);
    void setCompleted(bool completed);
    int count() const { return playlist_ ? playlist_->size() : 0; }

    std::unique_ptr<AudioBackend> backend_;
    std::shared_ptr<AudioPlaylist> playlist_;
    QMetaObject::Connection appendedConnection_;
    QMetaObject::Connection clearedConnection_;
    bool preload_ = true;
    bool playing_ = false;
    bool completed_ = false;
    int index_ = 0;
    int loadedIndex_ = -1;  // the item handed to the backend
    bool ready_ = false;    // ... and loaded there
    std::uint64_t loadId_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kivo::platform

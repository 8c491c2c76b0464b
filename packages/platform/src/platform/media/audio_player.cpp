#include "platform/media/audio_player.h"

namespace kivo::platform {

AudioPlayer::AudioPlayer(std::unique_ptr<AudioBackend> backend, QObject* parent)
    : QObject(parent), backend_(std::move(backend)) {
    std::weak_ptr<bool> alive = alive_;
    backend_->setEventSink([this, alive](std::uint64_t id, AudioBackend::Event e, const QString& d) {
        if (alive.lock()) onBackend(id, e, d);
    });
}

AudioPlayer::~AudioPlayer() {
    *alive_ = false;
    backend_->setEventSink({});
    backend_->unload();
}

void AudioPlayer::setSource(std::shared_ptr<AudioPlaylist> playlist, bool preload) {
    if (playlist_) {
        disconnect(appendedConnection_);
        disconnect(clearedConnection_);
    }
    playlist_ = std::move(playlist);
    preload_ = preload;
    backend_->unload();
    loadedIndex_ = -1;
    ready_ = false;
    loadId_ = 0;
    setCompleted(false);
    setIndex(0);
    if (!playlist_) return;
    appendedConnection_ =
        connect(playlist_.get(), &AudioPlaylist::appended, this, &AudioPlayer::onAppended);
    clearedConnection_ =
        connect(playlist_.get(), &AudioPlaylist::cleared, this, &AudioPlayer::onCleared);
    if (preload_ && count() > 0) loadCurrent();
}

void AudioPlayer::play() {
    playing_ = true;
    if (index_ >= count()) return;
    setCompleted(false);
    if (loadedIndex_ != index_)
        loadCurrent();
    else if (ready_)
        backend_->play();
}

void AudioPlayer::stop() {
    playing_ = false;
    if (ready_) backend_->pause();
}

bool AudioPlayer::seekToItem(int index) {
    if (index < 0 || index >= count()) return false;
    setCompleted(false);
    setIndex(index);
    loadCurrent();
    return true;
}

qint64 AudioPlayer::position() const { return ready_ ? backend_->position() : 0; }

void AudioPlayer::loadCurrent() {
    // Empty items are skipped here, without a round trip through the backend.
    while (index_ < count() && playlist_->at(index_).isEmpty()) {
        const int skipped = index_;
        setIndex(index_ + 1);
        emit itemFailed(skipped, QStringLiteral("empty source"));
    }
    ready_ = false;
    if (index_ >= count()) {
        loadedIndex_ = -1;
        loadId_ = 0;
        backend_->unload();
        setCompleted(true);
        return;
    }
    loadedIndex_ = index_;
    loadId_ = backend_->load(playlist_->at(index_));
}

void AudioPlayer::advance() {
    loadedIndex_ = -1;
    ready_ = false;
    setIndex(index_ + 1);
    if (index_ < count()) {
        if (playing_ || preload_) loadCurrent();
    } else {
        loadId_ = 0;
        setCompleted(true);
    }
}

void AudioPlayer::onBackend(std::uint64_t loadId, AudioBackend::Event event, const QString& detail) {
    if (loadId == 0 || loadId != loadId_) return;  // an item replaced meanwhile
    switch (event) {
    case AudioBackend::Event::loaded:
        ready_ = true;
        if (playing_) backend_->play();
        break;
    case AudioBackend::Event::ended:
        advance();
        break;
    case AudioBackend::Event::failed: {
        const int failed = index_;
        auto alive = alive_;
        emit itemFailed(failed, detail);
        if (!*alive || loadId != loadId_) return;
        advance();
        break;
    }
    }
}

void AudioPlayer::onAppended(int index) {
    // A fresh list preloads its first item; a completed player waits for a seek.
    if (preload_ && !completed_ && loadedIndex_ < 0 && index == index_) loadCurrent();
}

void AudioPlayer::onCleared() {
    backend_->unload();
    loadedIndex_ = -1;
    ready_ = false;
    loadId_ = 0;
    setCompleted(false);
    setIndex(0);
}

void AudioPlayer::setIndex(int index) {
    if (index_ == index) return;
    index_ = index;
    emit currentIndexChanged(index_);
}

void AudioPlayer::setCompleted(bool completed) {
    if (completed_ == completed) return;
    completed_ = completed;
    emit completedChanged(completed_);
}

}  // namespace kivo::platform

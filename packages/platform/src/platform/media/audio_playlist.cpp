#include "platform/media/audio_playlist.h"

namespace kivo::platform {

void AudioPlaylist::append(const QUrl& url) {
    items_.push_back(url);
    emit appended(size() - 1);
}

void AudioPlaylist::clear() {
    items_.clear();
    emit cleared();
}

QUrl AudioPlaylist::at(int index) const {
    return index >= 0 && index < size() ? items_[static_cast<std::size_t>(index)] : QUrl();
}

}  // namespace kivo::platform

#include "kivo_components/features/workout/presentation/workout_exercise/session_services.h"

#include "platform/media/audio_player.h"
#include "platform/media/audio_playlist.h"
#include "platform/media/qt_audio_backend.h"

namespace kivo::components {

namespace {

class PlatformSessionSound final : public SessionSound {
public:
    explicit PlatformSessionSound(const QUrl& asset)
        : player_(std::make_unique<platform::QtAudioBackend>()),
          playlist_(std::make_shared<platform::AudioPlaylist>()) {
        playlist_->append(asset);
        player_.setSource(playlist_, false);
    }
    void play() override { player_.play(); }
    void stop() override { player_.stop(); }

private:
    platform::AudioPlayer player_;
    std::shared_ptr<platform::AudioPlaylist> playlist_;
};

}  // namespace

std::unique_ptr<SessionSound> makeSessionSound(const QUrl& asset) {
    return std::make_unique<PlatformSessionSound>(asset);
}

}  // namespace kivo::components

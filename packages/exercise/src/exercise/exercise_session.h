#pragma once
// One timed exercise on screen, with the real players: its video controller (from the
// cached file when there is one, else streamed; looping), the countdown on the steady
// clock, the audio player on QtAudioBackend, and the application lifecycle, all handed to
// an ExerciseMachine. The screens own one for as long as they show the exercise; its
// destruction disposes the countdown, the video controller and the audio player and stops
// observing the lifecycle.
//
// Creation follows the screens' order: the video controller is created, set to loop and
// initialised; the countdown is created; the lifecycle is observed; once the video is ready
// the machine sets the audio up and plays. A video that fails starts nothing.

#include "exercise/exercise_machine.h"

#include "platform/media/qt_audio_backend.h"
#include "platform/media/video_player_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace kivo::platform {
class FileCache;
}

namespace kivo::exercise {

class ExerciseSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 seconds READ seconds NOTIFY secondsChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool showCues READ showCues NOTIFY stateChanged)
    Q_PROPERTY(VideoState videoState READ videoState NOTIFY videoStateChanged)

public:
    enum class VideoState { loading, ready, failed };
    Q_ENUM(VideoState)

    struct Options {
        ExerciseInput input{};
        // The video's network URL, and its cached file when the cache has it.
        QUrl videoUrl{};
        std::optional<QString> videoFile{};
        // Reads the screen's settings holder once.
        std::function<AudioSettings()> settings{};
        platform::PlatformServices* services = nullptr;
        std::shared_ptr<platform::KeepScreenOn> keepScreenOn{};
        // Network audio is fetched through it before playing (see QtAudioBackend).
        platform::QtAudioBackend::Resolver audioResolver{};
        // The countdown reached 0. May destroy the session.
        std::function<void()> onEnd{};
        platform::VideoPlayerOptions videoOptions{};
        // The countdown's clock; null: the steady clock. It must outlive the session.
        platform::Clock* clock = nullptr;
    };

    explicit ExerciseSession(Options options, QObject* parent = nullptr);
    ~ExerciseSession() override;

    qint64 seconds() const { return machine_->view().seconds; }
    bool running() const { return machine_->view().running; }
    bool showCues() const { return machine_->showCues(); }
    VideoState videoState() const { return videoState_; }

    ExerciseMachine& machine() { return *machine_; }
    platform::VideoPlayerController& video() { return *video_; }
    const std::shared_ptr<platform::VideoPlayerController>& videoHandle() const { return video_; }
    platform::AudioPlayer& audio() { return *audio_; }
    platform::QtAudioBackend& audioBackend() { return *audioBackend_; }

signals:
    void secondsChanged(qint64 seconds);
    void stateChanged();
    void videoStateChanged();

private:
    friend QCoro::Task<> awaitExerciseVideo(QPointer<ExerciseSession>, QCoro::Task<bool>);
    class Video;
    void onVideoInitialised(bool ok);

    Options options_;
    platform::SteadyClock clock_;
    std::shared_ptr<platform::VideoPlayerController> video_;
    std::unique_ptr<Video> videoPort_;
    platform::QtAudioBackend* audioBackend_ = nullptr;
    std::unique_ptr<platform::AudioPlayer> audio_;
    std::unique_ptr<ExerciseMachine> machine_;
    VideoState videoState_ = VideoState::loading;
};

// A resolver that plays network audio from the module's file cache, downloading it there
// first when it is missing. Nothing (the item is skipped) when neither works.
platform::QtAudioBackend::Resolver cachedAudioResolver(std::shared_ptr<platform::FileCache> cache);

}  // namespace kivo::exercise

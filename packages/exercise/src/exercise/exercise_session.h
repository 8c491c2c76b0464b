#pragma once
// One timed exercise on screen, with the real players: its video controller (from the
// cached file when there is one, else streamed; looping), the countdown on the steady
// clock, the audio player on QtAudioBackend, and the module's application state, all handed
// to an ExerciseMachine. The screens own one for as long as they show the exercise; its
// destruction disposes the countdown, the video controller and the audio player and stops
// following the application state.
//
// Creation follows the screens' order: the video controller is created, set to loop and
// initialised; the countdown is created; the application state is followed; once the video is ready
// the machine sets the audio up and plays. A video that fails starts nothing.
//
// A late video is picked up. With the module's file cache, a video that is not cached
// streams while its download runs (joining the one the screen's look-up started); the one
// that is ready first plays. A stream that gives up (VideoPlayerOptions::initializeTimeout)
// leaves the exercise loading for as long as the download makes progress: the only deadline
// is the cache's transfer time-out (30 s in which nothing arrives). A cached file the player
// cannot open is dropped from the cache and downloaded again. Only when every way has
// failed is the video failed; retryVideo() (the screens' Play) then tries again from the
// start. The controller may so be replaced before the video is ready (videoChanged).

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
        // The module's file cache: a video that is late or broken is awaited or fetched
        // again through it (none: the first controller's outcome is final until a retry).
        std::shared_ptr<platform::FileCache> cache{};
        // The countdown's clock; null: the steady clock. It must outlive the session.
        platform::Clock* clock = nullptr;
        // The module's application state: the background stops the audio and pauses the
        // video (its controllers follow it unless videoOptions names another). None: the
        // exercise plays on whatever the application does.
        std::shared_ptr<platform::ApplicationState> applicationState{};
    };

    explicit ExerciseSession(Options options, QObject* parent = nullptr);
    ~ExerciseSession() override;

    qint64 seconds() const { return machine_->view().seconds; }
    bool running() const { return machine_->view().running; }
    bool showCues() const { return machine_->showCues(); }
    VideoState videoState() const { return videoState_; }

    // A failed video tries again from the start: the cache, then the stream and a download.
    // Does nothing unless the video has failed.
    void retryVideo();
    // Video controllers made so far (1 + replacements), for tests.
    int videoAttempts() const { return attempts_; }

    ExerciseMachine& machine() { return *machine_; }
    platform::VideoPlayerController& video() { return *video_; }
    const std::shared_ptr<platform::VideoPlayerController>& videoHandle() const { return video_; }
    platform::AudioPlayer& audio() { return *audio_; }
    platform::QtAudioBackend& audioBackend() { return *audioBackend_; }

signals:
    void secondsChanged(qint64 seconds);
    void stateChanged();
    void videoStateChanged();
    // The video controller was replaced: views attach their sinks to video() again.
    void videoChanged();

private:
    friend QCoro::Task<> awaitExerciseVideo(QPointer<ExerciseSession>, QCoro::Task<bool>, int);
    friend QCoro::Task<> awaitExerciseDownload(QPointer<ExerciseSession>, std::shared_ptr<platform::FileCache>,
                                               QUrl, int);
    class Video;
    // Makes the controller (file or stream) and starts its initialisation; with a stream,
    // also waits for the cache's download of the URL.
    void startVideo(std::optional<QString> file);
    void useController(std::shared_ptr<platform::VideoPlayerController> controller);
    void onVideoInitialised(int attempt, bool ok);
    void onDownloaded(int round, std::optional<QString> file);
    void waitForDownload();
    void setVideoState(VideoState state);

    Options options_;
    platform::SteadyClock clock_;
    std::shared_ptr<platform::VideoPlayerController> video_;
    std::unique_ptr<Video> videoPort_;
    platform::QtAudioBackend* audioBackend_ = nullptr;
    std::unique_ptr<platform::AudioPlayer> audio_;
    std::unique_ptr<ExerciseMachine> machine_;
    VideoState videoState_ = VideoState::loading;
    int attempts_ = 0;         // controllers made; an initialisation answers for its own
    int round_ = 0;            // tries from the start (retryVideo); a download answers for its own
    bool downloading_ = false; // this round waits for the cache's download
    bool fromFile_ = false;    // the current controller plays a cached file
    bool refetched_ = false;   // this round dropped a cached file that did not play
};

// A resolver that plays network audio from the module's file cache, downloading it there
// first when it is missing. Nothing (the item is skipped) when neither works.
platform::QtAudioBackend::Resolver cachedAudioResolver(std::shared_ptr<platform::FileCache> cache);

}  // namespace kivo::exercise

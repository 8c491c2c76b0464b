#pragma once
// A video player for a local file or a network URL, over QMediaPlayer + QAudioOutput.
//
// One controller plays one source. The QMediaPlayer lives on a thread of its own: the
// backend opens a source synchronously (connect, request, probe; a seek reads too), and a
// slow or silent media server must never hold up the GUI thread. The controller keeps the
// player's last reported state and sends it commands; it owns a video sink that receives
// the player's frames and forwards each to any number of registered sinks, so several QML
// VideoOutputs (VideoOutput.videoSink) show the same controller. Holders share a controller
// per URL through std::shared_ptr (create()). Destroying a controller never waits for its
// player: the player thread finishes what it is doing (a stalled open ends when the server
// gives up) and then goes.

#include "platform/services/application_state.h"

#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace kivo::platform {

namespace detail {
class InitGate;
class PlayerCore;

// What the player thread last reported.
struct PlayerState {
    QMediaPlayer::MediaStatus mediaStatus = QMediaPlayer::NoMedia;
    QMediaPlayer::PlaybackState playbackState = QMediaPlayer::StoppedState;
    qint64 position = 0;
    qint64 duration = 0;
    QSize resolution;  // from the metadata; invalid while unknown
    QMediaPlayer::Error error = QMediaPlayer::NoError;
    QString errorString;
    quint64 command = 0;  // the last command the player had carried out
    bool hasAudioOutput = false;
};
}  // namespace detail

// The options every controller of the module is created with.
struct VideoPlayerOptions {
    // The video's sound mixes with other audio instead of interrupting it. On desktop
    // Linux every QAudioOutput stream is mixed by the sound server and Qt offers no audio
    // session to change that, so this only documents intent there; a mobile port maps it
    // to the platform's "mix with others" session option.
    bool mixWithOthers = true;
    // When false, playback pauses while `applicationState` is in the background (hidden or
    // suspended) and resumes when it is active again (desktop window systems rarely report
    // those states, so there it mostly never triggers).
    bool allowBackgroundPlayback = false;
    // The module's application state (applicationStateProvider); none: the controller plays
    // on whatever the application does.
    std::shared_ptr<ApplicationState> applicationState{};
    // initialize() reports failure when the media is not loaded within this time.
    std::chrono::milliseconds initializeTimeout = std::chrono::seconds(20);
    // Playing without a new frame or position for this long counts as stalled: the Qt 6.4
    // ffmpeg backend's demuxer and decoder threads can end up each waiting for the other
    // (seen on streams under load: the picture freezes and the end never comes). A seek to
    // where it stands wakes them; the next one waits twice as long.
    std::chrono::milliseconds stallTimeout = std::chrono::milliseconds(1500);
};

class VideoPlayerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source CONSTANT)
    Q_PROPERTY(bool isLocalFile READ isLocalFile CONSTANT)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(bool initialized READ isInitialized NOTIFY changed)
    Q_PROPERTY(qreal aspectRatio READ aspectRatio NOTIFY changed)
    Q_PROPERTY(qint64 duration READ duration NOTIFY changed)
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool looping READ isLooping WRITE setLooping NOTIFY changed)
    Q_PROPERTY(qreal volume READ volume WRITE setVolume NOTIFY changed)
    Q_PROPERTY(bool muted READ isMuted NOTIFY changed)
    Q_PROPERTY(QString errorString READ errorString NOTIFY changed)
    Q_PROPERTY(bool ended READ hasEnded NOTIFY changed)
    Q_PROPERTY(QVideoSink* videoSink READ videoSink CONSTANT)

public:
    enum class Status { Uninitialized, Initializing, Ready, Failed };
    Q_ENUM(Status)

    // `source` is a network URL or a local file URL (QUrl::fromLocalFile).
    explicit VideoPlayerController(QUrl source, VideoPlayerOptions options = {},
                                   QObject* parent = nullptr);
    ~VideoPlayerController() override;

    // A controller to share between holders and views; it is deleted with deleteLater()
    // when the last owner lets go, so that a view still inside a signal of it survives.
    static std::shared_ptr<VideoPlayerController> create(QUrl source,
                                                         VideoPlayerOptions options = {});
    static std::shared_ptr<VideoPlayerController> forFile(const QString& path,
                                                          VideoPlayerOptions options = {});
    static std::shared_ptr<VideoPlayerController> forNetwork(QUrl url,
                                                             VideoPlayerOptions options = {});

    // Loads the media (the backend first, once per process); true when it can be played,
    // false when it failed (errorString) or took longer than the timeout. Calls after the
    // first share its outcome. Safe to await from a coroutine that outlives the controller:
    // its destruction answers false. Never blocks the calling thread.
    QCoro::Task<bool> initialize();

    QUrl source() const { return source_; }
    bool isLocalFile() const { return source_.isLocalFile(); }
    Status status() const { return status_; }
    bool isInitialized() const { return status_ == Status::Ready; }
    // Width / height of the picture; 0 while unknown.
    qreal aspectRatio() const;
    qint64 duration() const;  // ms
    // ms; after seek() the target until the player reports from there.
    qint64 position() const;
    // True once play() was asked for (until pause() or the end), as the player confirms it.
    bool isPlaying() const;
    // Playback reached the end of the media and stopped there (never while looping).
    bool hasEnded() const;
    // The player's media status as last reported (for diagnostics).
    QMediaPlayer::MediaStatus mediaStatus() const { return state_.mediaStatus; }
    bool isLooping() const { return looping_; }
    qreal volume() const { return volume_; }
    bool isMuted() const { return volume_ <= 0.0; }
    QString errorString() const { return errorString_; }

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void seek(qint64 positionMs);
    void setLooping(bool looping);
    // 0 (muted) to 1; values outside are clamped.
    void setVolume(qreal volume);

    // The sink that receives the player's frames (they are forwarded from here).
    QVideoSink* videoSink() { return &sink_; }
    // Shows this controller's frames in `sink` too (a QML VideoOutput's videoSink); the
    // latest frame is handed over at once. A destroyed sink unregisters itself.
    Q_INVOKABLE void addVideoSink(QVideoSink* sink);
    Q_INVOKABLE void removeVideoSink(QVideoSink* sink);
    int videoSinkCount() const;

    // False on a machine without an audio device: the video then plays without sound.
    bool hasAudioOutput() const;

    // Time from the start of initialize() to the first video frame, once one arrived.
    std::optional<std::chrono::nanoseconds> timeToFirstFrame() const { return firstFrame_; }

    // How often playback was found stalled and woken (see stallTimeout).
    int stallRecoveries() const { return stallRecoveries_; }

signals:
    // Any change of the state above (status, size, position, playing, looping, volume).
    void changed();
    void initializationFinished(bool ok);
    void firstFrameArrived();

private:
    friend QCoro::Task<> openWhenBackendReady(QPointer<VideoPlayerController>);
    void open();
    void onState(const detail::PlayerState& state);
    void onFrame(const QVideoFrame& frame);
    void finishInitialization(bool ok, const QString& error = {});
    void onApplicationState(Qt::ApplicationState state);
    // Sends a command to the player thread; the state it reports afterwards carries its number.
    template <typename F>
    void command(F&& f);
    void sendPlay();
    void sendPause();
    void progressed();
    void checkStall();

    QUrl source_;
    VideoPlayerOptions options_;
    detail::PlayerCore* core_ = nullptr;  // lives on its own thread; deleted there
    QVideoSink sink_;
    QTimer initTimeout_;
    QTimer stallCheck_;
    QElapsedTimer sinceInit_;
    QElapsedTimer sinceProgress_;  // the last frame, position change or command
    qint64 progressPosition_ = 0;  // the position at that moment
    std::chrono::milliseconds stallWait_{0};
    int stallRecoveries_ = 0;
    std::vector<QPointer<QVideoSink>> sinks_;
    Status status_ = Status::Uninitialized;
    QString errorString_;
    QSize videoSize_;
    detail::PlayerState state_;
    quint64 sentCommands_ = 0;
    bool opened_ = false;            // the source went to the player
    bool looping_ = false;
    bool wantsPlay_ = false;         // play() was asked for (possibly before loading)
    bool pausedByLifecycle_ = false;
    bool ended_ = false;
    std::optional<qint64> pendingPosition_;  // a seek the player has not reported from yet
    qreal volume_ = 1.0;
    std::optional<std::chrono::nanoseconds> firstFrame_;
    std::shared_ptr<detail::InitGate> gate_;
};

}  // namespace kivo::platform

#pragma once
// A video player for a local file or a network URL, over QMediaPlayer + QAudioOutput.
//
// One controller plays one source. It owns the video sink that QMediaPlayer renders into
// and forwards every frame to any number of registered sinks, so several QML VideoOutputs
// (VideoOutput.videoSink) can show the same controller. Holders share a controller per
// URL through std::shared_ptr (create()).

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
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
}

// The options every controller of the module is created with.
struct VideoPlayerOptions {
    // The video's sound mixes with other audio instead of interrupting it. On desktop
    // Linux every QAudioOutput stream is mixed by the sound server and Qt offers no audio
    // session to change that, so this only documents intent there; a mobile port maps it
    // to the platform's "mix with others" session option.
    bool mixWithOthers = true;
    // When false, playback pauses while the application is hidden or suspended and
    // resumes when it comes back (QGuiApplication::applicationState; desktop window
    // systems rarely report those states, so there it mostly never triggers).
    bool allowBackgroundPlayback = false;
    // initialize() reports failure when the media is not loaded within this time.
    std::chrono::milliseconds initializeTimeout = std::chrono::seconds(20);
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

    // Loads the media; true when it can be played, false when it failed (errorString) or
    // took longer than the timeout. Calls after the first share its outcome. Safe to await
    // from a coroutine that outlives the controller: its destruction answers false.
    QCoro::Task<bool> initialize();

    QUrl source() const { return source_; }
    bool isLocalFile() const { return source_.isLocalFile(); }
    Status status() const { return status_; }
    bool isInitialized() const { return status_ == Status::Ready; }
    // Width / height of the picture; 0 while unknown.
    qreal aspectRatio() const;
    qint64 duration() const;  // ms
    qint64 position() const;  // ms
    bool isPlaying() const;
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

    // The sink QMediaPlayer renders into (frames are forwarded from here).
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

signals:
    // Any change of the state above (status, size, position, playing, looping, volume).
    void changed();
    void initializationFinished(bool ok);
    void firstFrameArrived();

private:
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error, const QString& text);
    void onFrame(const QVideoFrame& frame);
    void finishInitialization(bool ok, const QString& error = {});
    void updateSizeFromMetaData();
    void onApplicationState(Qt::ApplicationState state);
    void attachAudioIfPossible();

    QUrl source_;
    VideoPlayerOptions options_;
    QMediaPlayer player_;
    QAudioOutput audio_;
    QMediaDevices devices_;
    QVideoSink sink_;
    QTimer initTimeout_;
    QElapsedTimer sinceInit_;
    std::vector<QPointer<QVideoSink>> sinks_;
    Status status_ = Status::Uninitialized;
    QString errorString_;
    QSize videoSize_;
    bool looping_ = false;
    bool wantsPlay_ = false;        // play() was asked for (possibly before loading)
    bool pausedByLifecycle_ = false;
    qreal volume_ = 1.0;
    std::optional<std::chrono::nanoseconds> firstFrame_;
    std::shared_ptr<detail::InitGate> gate_;
};

}  // namespace kivo::platform

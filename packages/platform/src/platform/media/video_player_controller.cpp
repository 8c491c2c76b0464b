#include "platform/media/video_player_controller.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMediaMetaData>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace kivo::platform {

namespace detail {
// The outcome of one initialisation. Waiters hold it by shared_ptr and await its signal,
// so a controller destroyed mid-initialisation still wakes them (with false).
class InitGate : public QObject {
    Q_OBJECT
public:
    bool done = false;
    bool ok = false;
    void finish(bool success) {
        if (done) return;
        done = true;
        ok = success;
        emit finished();
    }
signals:
    void finished();
};
}  // namespace detail

namespace {

QCoro::Task<bool> awaitGate(std::shared_ptr<detail::InitGate> gate) {
    if (!gate->done) co_await qCoro(gate.get(), &detail::InitGate::finished);
    const bool ok = gate->ok;
    co_return ok;
}

}  // namespace

VideoPlayerController::VideoPlayerController(QUrl source, VideoPlayerOptions options,
                                             QObject* parent)
    : QObject(parent), source_(std::move(source)), options_(options) {
    // The ffmpeg backend of Qt 6.4 crashes writing to an audio output when the machine
    // has no audio device; without one the video plays silently instead.
    attachAudioIfPossible();
    connect(&devices_, &QMediaDevices::audioOutputsChanged, this,
            &VideoPlayerController::attachAudioIfPossible);
    player_.setVideoOutput(&sink_);
    audio_.setVolume(static_cast<float>(volume_));

    initTimeout_.setSingleShot(true);
    connect(&initTimeout_, &QTimer::timeout, this, [this] {
        finishInitialization(false, QStringLiteral("The video did not load in time"));
    });
    connect(&player_, &QMediaPlayer::mediaStatusChanged, this,
            &VideoPlayerController::onMediaStatus);
    connect(&player_, &QMediaPlayer::errorOccurred, this, &VideoPlayerController::onError);
    connect(&player_, &QMediaPlayer::metaDataChanged, this,
            &VideoPlayerController::updateSizeFromMetaData);
    connect(&player_, &QMediaPlayer::durationChanged, this, &VideoPlayerController::changed);
    connect(&player_, &QMediaPlayer::positionChanged, this, &VideoPlayerController::changed);
    connect(&player_, &QMediaPlayer::playbackStateChanged, this,
            &VideoPlayerController::changed);
    connect(&sink_, &QVideoSink::videoFrameChanged, this, &VideoPlayerController::onFrame);

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &VideoPlayerController::onApplicationState);
}

VideoPlayerController::~VideoPlayerController() {
    // Wake whoever awaits the initialisation before the player goes away.
    if (gate_) gate_->finish(false);
    disconnect(&player_, nullptr, this, nullptr);
    disconnect(&sink_, nullptr, this, nullptr);
    player_.stop();
}

std::shared_ptr<VideoPlayerController> VideoPlayerController::create(
    QUrl source, VideoPlayerOptions options) {
    return std::shared_ptr<VideoPlayerController>(
        new VideoPlayerController(std::move(source), options),
        [](VideoPlayerController* c) { c->deleteLater(); });
}

std::shared_ptr<VideoPlayerController> VideoPlayerController::forFile(
    const QString& path, VideoPlayerOptions options) {
    return create(QUrl::fromLocalFile(path), options);
}

std::shared_ptr<VideoPlayerController> VideoPlayerController::forNetwork(
    QUrl url, VideoPlayerOptions options) {
    return create(std::move(url), options);
}

QCoro::Task<bool> VideoPlayerController::initialize() {
    if (!gate_) {
        gate_ = std::make_shared<detail::InitGate>();
        status_ = Status::Initializing;
        errorString_.clear();
        sinceInit_.start();
        initTimeout_.start(static_cast<int>(options_.initializeTimeout.count()));
        if (!source_.isValid() || source_.isEmpty()) {
            finishInitialization(false, QStringLiteral("No video source"));
        } else {
            player_.setSource(source_);
            if (wantsPlay_) player_.play();
        }
        emit changed();
    }
    return awaitGate(gate_);
}

void VideoPlayerController::attachAudioIfPossible() {
    const bool available = !QMediaDevices::audioOutputs().isEmpty();
    if (available && !player_.audioOutput()) {
        audio_.setDevice(QMediaDevices::defaultAudioOutput());
        player_.setAudioOutput(&audio_);
    }
}

bool VideoPlayerController::hasAudioOutput() const { return player_.audioOutput() != nullptr; }

qreal VideoPlayerController::aspectRatio() const {
    if (videoSize_.width() <= 0 || videoSize_.height() <= 0) return 0;
    return qreal(videoSize_.width()) / qreal(videoSize_.height());
}

qint64 VideoPlayerController::duration() const { return player_.duration(); }
qint64 VideoPlayerController::position() const { return player_.position(); }
bool VideoPlayerController::isPlaying() const {
    return player_.playbackState() == QMediaPlayer::PlayingState;
}

void VideoPlayerController::play() {
    wantsPlay_ = true;
    pausedByLifecycle_ = false;
    if (status_ == Status::Initializing || status_ == Status::Ready) player_.play();
}

void VideoPlayerController::pause() {
    wantsPlay_ = false;
    pausedByLifecycle_ = false;
    player_.pause();
}

void VideoPlayerController::seek(qint64 positionMs) {
    const qint64 d = player_.duration();
    player_.setPosition(std::clamp<qint64>(positionMs, 0, d > 0 ? d : positionMs));
}

void VideoPlayerController::setLooping(bool looping) {
    if (looping_ == looping) return;
    looping_ = looping;
    emit changed();
}

void VideoPlayerController::setVolume(qreal volume) {
    volume = std::clamp<qreal>(volume, 0.0, 1.0);
    if (qFuzzyCompare(volume_ + 1, volume + 1)) return;
    volume_ = volume;
    audio_.setVolume(static_cast<float>(volume_));
    audio_.setMuted(volume_ <= 0.0);
    emit changed();
}

void VideoPlayerController::addVideoSink(QVideoSink* sink) {
    if (!sink || sink == &sink_) return;
    std::erase_if(sinks_, [](const auto& s) { return !s; });
    if (std::any_of(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s == sink; }))
        return;
    sinks_.emplace_back(sink);
    const QVideoFrame latest = sink_.videoFrame();
    if (latest.isValid()) sink->setVideoFrame(latest);
}

void VideoPlayerController::removeVideoSink(QVideoSink* sink) {
    std::erase_if(sinks_, [&](const auto& s) { return !s || s == sink; });
}

int VideoPlayerController::videoSinkCount() const {
    return static_cast<int>(
        std::count_if(sinks_.begin(), sinks_.end(), [](const auto& s) { return !s.isNull(); }));
}

void VideoPlayerController::onMediaStatus(QMediaPlayer::MediaStatus status) {
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        updateSizeFromMetaData();
        finishInitialization(true);
        break;
    case QMediaPlayer::InvalidMedia:
        finishInitialization(false, player_.errorString().isEmpty()
                                        ? QStringLiteral("The video cannot be played")
                                        : player_.errorString());
        break;
    case QMediaPlayer::EndOfMedia:
        // Looping by hand: QMediaPlayer::setLoops is unreliable on the Qt 6.4 backends.
        if (looping_ && wantsPlay_) {
            player_.setPosition(0);
            player_.play();
        }
        break;
    default:
        break;
    }
    emit changed();
}

void VideoPlayerController::onError(QMediaPlayer::Error error, const QString& text) {
    if (error == QMediaPlayer::NoError) return;
    const QString message = text.isEmpty() ? QStringLiteral("The video cannot be played") : text;
    if (status_ == Status::Initializing) {
        finishInitialization(false, message);
    } else {
        errorString_ = message;
        emit changed();
    }
}

void VideoPlayerController::onFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    if (!firstFrame_) {
        firstFrame_ = std::chrono::nanoseconds(sinceInit_.isValid() ? sinceInit_.nsecsElapsed() : 0);
        emit firstFrameArrived();
    }
    const QSize size = frame.size();
    if (size.isValid() && size != videoSize_ && !player_.metaData()
                                                     .value(QMediaMetaData::Resolution)
                                                     .toSize()
                                                     .isValid()) {
        videoSize_ = size;
        emit changed();
    }
    std::erase_if(sinks_, [](const auto& s) { return !s; });
    const auto targets = sinks_;
    for (const auto& s : targets)
        if (s) s->setVideoFrame(frame);
}

void VideoPlayerController::finishInitialization(bool ok, const QString& error) {
    if (status_ != Status::Initializing) return;
    initTimeout_.stop();
    status_ = ok ? Status::Ready : Status::Failed;
    errorString_ = ok ? QString() : error;
    // No player calls here: a backend may report the failure from inside setSource(), and
    // re-entering it there crashes the ffmpeg backend.
    emit changed();
    auto gate = gate_;  // a listener of changed() may drop the last owner
    emit initializationFinished(ok);
    if (gate) gate->finish(ok);
}

void VideoPlayerController::updateSizeFromMetaData() {
    const QSize size = player_.metaData().value(QMediaMetaData::Resolution).toSize();
    if (size.isValid() && size != videoSize_) {
        videoSize_ = size;
        emit changed();
    }
}

void VideoPlayerController::onApplicationState(Qt::ApplicationState state) {
    if (options_.allowBackgroundPlayback) return;
    const bool away = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    if (away && isPlaying()) {
        player_.pause();
        pausedByLifecycle_ = true;
    } else if (state == Qt::ApplicationActive && pausedByLifecycle_) {
        pausedByLifecycle_ = false;
        player_.play();
    }
}

}  // namespace kivo::platform

#include "video_player_controller.moc"

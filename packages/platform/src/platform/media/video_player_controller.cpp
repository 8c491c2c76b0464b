#include "platform/media/video_player_controller.h"

#include "platform/media/media_backend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QThread>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cstdlib>

Q_DECLARE_METATYPE(kivo::platform::detail::PlayerState)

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

// The QMediaPlayer and its outputs, on the player thread. Everything here runs on that
// thread: the controller reaches it only through queued calls, and it answers with
// stateChanged() (every change, and after every command) and frameArrived() (every frame).
class PlayerCore : public QObject {
    Q_OBJECT
public:
    void setUp() {
        player_ = new QMediaPlayer(this);
        audio_ = new QAudioOutput(this);
        sink_ = new QVideoSink(this);
        // The ffmpeg backend of Qt 6.4 crashes writing to an audio output when the machine
        // has no audio device; without one the video plays silently instead.
        attachAudioIfPossible();
        // The process's shared device list, never one of this thread (see sharedMediaDevices()).
        if (QMediaDevices* devices = sharedMediaDevices())
            connect(devices, &QMediaDevices::audioOutputsChanged, this, &PlayerCore::attachAudioIfPossible);
        player_->setVideoOutput(sink_);
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, &PlayerCore::report);
        connect(player_, &QMediaPlayer::errorOccurred, this, &PlayerCore::report);
        connect(player_, &QMediaPlayer::metaDataChanged, this, &PlayerCore::report);
        connect(player_, &QMediaPlayer::durationChanged, this, &PlayerCore::report);
        connect(player_, &QMediaPlayer::positionChanged, this, &PlayerCore::report);
        connect(player_, &QMediaPlayer::playbackStateChanged, this, &PlayerCore::report);
        // Frames come from the backend's render thread; the controller receives them queued.
        connect(sink_, &QVideoSink::videoFrameChanged, this, &PlayerCore::frameArrived,
                Qt::DirectConnection);
    }

    QMediaPlayer& player() { return *player_; }

    void setVolume(qreal volume) {
        audio_->setVolume(static_cast<float>(volume));
        audio_->setMuted(volume <= 0.0);
    }

    // The player goes first (it stops its decoding threads), then this object and its thread.
    void shutDown() {
        disconnect(player_, nullptr, this, nullptr);
        disconnect(sink_, nullptr, this, nullptr);
        player_->stop();
        delete player_;
        player_ = nullptr;
        deleteLater();
    }

    void commandDone(quint64 number) {
        command_ = number;
        report();
    }

signals:
    void stateChanged(const kivo::platform::detail::PlayerState& state);
    void frameArrived(const QVideoFrame& frame);

private:
    void attachAudioIfPossible() {
        if (!QMediaDevices::audioOutputs().isEmpty() && !player_->audioOutput()) {
            audio_->setDevice(QMediaDevices::defaultAudioOutput());
            player_->setAudioOutput(audio_);
        }
    }

    void report() {
        if (!player_) return;
        PlayerState s;
        s.mediaStatus = player_->mediaStatus();
        s.playbackState = player_->playbackState();
        s.position = player_->position();
        s.duration = player_->duration();
        s.resolution = player_->metaData().value(QMediaMetaData::Resolution).toSize();
        s.error = player_->error();
        s.errorString = player_->errorString();
        s.command = command_;
        s.hasAudioOutput = player_->audioOutput() != nullptr;
        emit stateChanged(s);
    }

    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QVideoSink* sink_ = nullptr;
    quint64 command_ = 0;
};

}  // namespace detail

namespace {

QCoro::Task<bool> awaitGate(std::shared_ptr<detail::InitGate> gate) {
    if (!gate->done) co_await qCoro(gate.get(), &detail::InitGate::finished);
    const bool ok = gate->ok;
    co_return ok;
}

}  // namespace

// Free coroutine: the controller may be gone by the time the backend is ready.
QCoro::Task<> openWhenBackendReady(QPointer<VideoPlayerController> controller) {
    const bool available = co_await prepareMediaBackend();
    if (!controller) co_return;
    if (!available) {
        controller->finishInitialization(false, QStringLiteral("No video player is available"));
        co_return;
    }
    controller->open();
}

VideoPlayerController::VideoPlayerController(QUrl source, VideoPlayerOptions options,
                                             QObject* parent)
    : QObject(parent), source_(std::move(source)), options_(options) {
    initTimeout_.setSingleShot(true);
    connect(&initTimeout_, &QTimer::timeout, this, [this] {
        finishInitialization(false, QStringLiteral("The video did not load in time"));
    });
    stallWait_ = options_.stallTimeout;
    stallCheck_.setInterval(std::max<int>(50, static_cast<int>(options_.stallTimeout.count() / 3)));
    connect(&stallCheck_, &QTimer::timeout, this, &VideoPlayerController::checkStall);
    if (options_.applicationState)
        connect(options_.applicationState.get(), &ApplicationState::changed, this,
                &VideoPlayerController::onApplicationState);
}

VideoPlayerController::~VideoPlayerController() {
    // Wake whoever awaits the initialisation before the player goes away.
    if (gate_) gate_->finish(false);
    if (core_) {
        // Nothing is waited for here: the player thread stops and deletes its player when it
        // is free (at once, or when a stalled open gives up), then ends.
        disconnect(core_, nullptr, this, nullptr);
        QMetaObject::invokeMethod(core_, [core = core_] { core->shutDown(); }, Qt::QueuedConnection);
        core_ = nullptr;
    }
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
        if (!source_.isValid() || source_.isEmpty())
            finishInitialization(false, QStringLiteral("No video source"));
        else
            openWhenBackendReady(this);
        emit changed();
    }
    return awaitGate(gate_);
}

void VideoPlayerController::open() {
    if (status_ != Status::Initializing || core_) return;
    core_ = new detail::PlayerCore;
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("kivo-video-player"));
    core_->moveToThread(thread);
    connect(core_, &QObject::destroyed, thread, &QThread::quit, Qt::DirectConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(core_, &detail::PlayerCore::stateChanged, this, &VideoPlayerController::onState);
    connect(core_, &detail::PlayerCore::frameArrived, this, &VideoPlayerController::onFrame);
    thread->start();

    opened_ = true;
    const qreal volume = volume_;
    const QUrl source = source_;
    command([volume, source](detail::PlayerCore* c) {
        c->setUp();
        c->setVolume(volume);
        c->player().setSource(source);  // may take as long as the server does
    });
    if (pendingPosition_) {
        const qint64 target = *pendingPosition_;
        command([target](detail::PlayerCore* c) { c->player().setPosition(target); });
    }
    if (wantsPlay_) sendPlay();
}

template <typename F>
void VideoPlayerController::command(F&& f) {
    if (!core_) return;
    const quint64 number = ++sentCommands_;
    progressed();
    QMetaObject::invokeMethod(
        core_,
        [core = core_, number, f = std::forward<F>(f)]() mutable {
            f(core);
            core->commandDone(number);
        },
        Qt::QueuedConnection);
}

void VideoPlayerController::sendPlay() {
    command([](detail::PlayerCore* c) { c->player().play(); });
}

void VideoPlayerController::sendPause() {
    command([](detail::PlayerCore* c) { c->player().pause(); });
}

bool VideoPlayerController::hasAudioOutput() const { return state_.hasAudioOutput; }

qreal VideoPlayerController::aspectRatio() const {
    if (videoSize_.width() <= 0 || videoSize_.height() <= 0) return 0;
    return qreal(videoSize_.width()) / qreal(videoSize_.height());
}

qint64 VideoPlayerController::duration() const { return state_.duration; }

qint64 VideoPlayerController::position() const {
    return pendingPosition_ ? *pendingPosition_ : state_.position;
}

bool VideoPlayerController::isPlaying() const {
    // Until the player has carried out every command, it shows what was asked for.
    if (state_.command < sentCommands_) return wantsPlay_ && !pausedByLifecycle_;
    return state_.playbackState == QMediaPlayer::PlayingState;
}

bool VideoPlayerController::hasEnded() const { return ended_; }

void VideoPlayerController::play() {
    wantsPlay_ = true;
    pausedByLifecycle_ = false;
    ended_ = false;
    if (opened_ && (status_ == Status::Initializing || status_ == Status::Ready)) sendPlay();
    emit changed();
}

void VideoPlayerController::pause() {
    wantsPlay_ = false;
    pausedByLifecycle_ = false;
    if (opened_) sendPause();
    emit changed();
}

// The Qt 6.4 ffmpeg backend, asked for a new position while it plays, lands there and stops
// (one frame, the position a few ms on, for good; a seek to where it stands changes
// nothing). Paused, it seeks and plays on. So a playing player is paused around the seek.
static void seekPlayer(detail::PlayerCore* c, qint64 target) {
    QMediaPlayer& player = c->player();
    const bool playing = player.playbackState() == QMediaPlayer::PlayingState;
    if (playing) player.pause();
    player.setPosition(target);
    if (playing) player.play();
}

void VideoPlayerController::seek(qint64 positionMs) {
    const qint64 d = state_.duration;
    const qint64 target = std::clamp<qint64>(positionMs, 0, d > 0 ? d : positionMs);
    pendingPosition_ = target;
    ended_ = false;
    if (opened_) command([target](detail::PlayerCore* c) { seekPlayer(c, target); });
    emit changed();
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
    if (opened_) command([volume](detail::PlayerCore* c) { c->setVolume(volume); });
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

void VideoPlayerController::progressed() {
    sinceProgress_.start();
    progressPosition_ = state_.position;
    stallWait_ = options_.stallTimeout;
}

void VideoPlayerController::checkStall() {
    const bool shouldAdvance = status_ == Status::Ready && wantsPlay_ && !pausedByLifecycle_ &&
                               !ended_ && state_.command >= sentCommands_ &&
                               state_.playbackState == QMediaPlayer::PlayingState;
    if (!shouldAdvance) {
        sinceProgress_.start();
        return;
    }
    if (!sinceProgress_.isValid() || sinceProgress_.elapsed() < stallWait_.count()) return;
    ++stallRecoveries_;
    const qint64 at = state_.position;
    const auto wait = stallWait_ * 2;
    command([at](detail::PlayerCore* c) { seekPlayer(c, at); });
    stallWait_ = wait;
}

void VideoPlayerController::onState(const detail::PlayerState& next) {
    const detail::PlayerState previous = state_;
    state_ = next;
    const bool current = next.command >= sentCommands_;
    if (current) pendingPosition_.reset();
    // The backend reports jitter of a few ms while stalled: only real movement counts.
    if (std::abs(next.position - progressPosition_) >= 100) progressed();

    if (next.resolution.isValid() && next.resolution != videoSize_) videoSize_ = next.resolution;
    if (next.mediaStatus != previous.mediaStatus) {
        switch (next.mediaStatus) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
            finishInitialization(true);
            break;
        case QMediaPlayer::InvalidMedia:
            finishInitialization(false, next.errorString.isEmpty()
                                            ? QStringLiteral("The video cannot be played")
                                            : next.errorString);
            break;
        case QMediaPlayer::EndOfMedia:
            // A report from before a later seek or play is not the end of what was asked for.
            if (!current) break;
            // Looping by hand: QMediaPlayer::setLoops is unreliable on the Qt 6.4 backends.
            if (looping_ && wantsPlay_) {
                command([](detail::PlayerCore* c) {
                    c->player().setPosition(0);
                    c->player().play();
                });
            } else {
                ended_ = true;
                wantsPlay_ = false;
            }
            break;
        default:
            break;
        }
    }
    if (next.error != QMediaPlayer::NoError && next.error != previous.error) {
        const QString message =
            next.errorString.isEmpty() ? QStringLiteral("The video cannot be played") : next.errorString;
        if (status_ == Status::Initializing)
            finishInitialization(false, message);
        else
            errorString_ = message;
    }
    emit changed();
}

void VideoPlayerController::onFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    progressed();
    if (!firstFrame_) {
        firstFrame_ = std::chrono::nanoseconds(sinceInit_.isValid() ? sinceInit_.nsecsElapsed() : 0);
        emit firstFrameArrived();
    }
    sink_.setVideoFrame(frame);
    const QSize size = frame.size();
    if (size.isValid() && size != videoSize_ && !state_.resolution.isValid()) {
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
    if (ok) stallCheck_.start();
    status_ = ok ? Status::Ready : Status::Failed;
    errorString_ = ok ? QString() : error;
    emit changed();
    auto gate = gate_;  // a listener of changed() may drop the last owner
    emit initializationFinished(ok);
    if (gate) gate->finish(ok);
}

void VideoPlayerController::onApplicationState(Qt::ApplicationState state) {
    if (options_.allowBackgroundPlayback) return;
    const bool away = ApplicationState::isBackground(state);
    if (away && isPlaying()) {
        pausedByLifecycle_ = true;
        sendPause();
    } else if (state == Qt::ApplicationActive && pausedByLifecycle_) {
        pausedByLifecycle_ = false;
        sendPlay();
    }
}

}  // namespace kivo::platform

#include "video_player_controller.moc"

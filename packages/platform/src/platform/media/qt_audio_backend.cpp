#include "platform/media/qt_audio_backend.h"

#include <QAudioDevice>
#include <QPointer>

namespace kivo::platform {

QCoro::Task<> resolveThenOpen(QPointer<QtAudioBackend> self, std::uint64_t id, QUrl url,
                              QtAudioBackend::Resolver resolver) {
    std::optional<QUrl> playable;
    try {
        auto task = resolver(url);
        playable = co_await std::move(task);
    } catch (...) {
        playable.reset();
    }
    if (!self || self->id_ != id) co_return;
    if (!playable || playable->isEmpty()) {
        self->fail(QStringLiteral("the audio could not be fetched"));
        co_return;
    }
    self->open(id, *playable);
}

QtAudioBackend::QtAudioBackend(QObject* parent)
    : QObject(parent), silent_(clock_, [this] { post(id_, Event::ended); }) {
    connect(&player_, &QMediaPlayer::mediaStatusChanged, this, &QtAudioBackend::onStatus);
    connect(&player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                if (error != QMediaPlayer::NoError)
                    fail(text.isEmpty() ? QStringLiteral("the audio cannot be played") : text);
            });
}

QtAudioBackend::~QtAudioBackend() {
    ++id_;
    disconnect(&player_, nullptr, this, nullptr);
    player_.stop();
}

std::uint64_t QtAudioBackend::load(const QUrl& url) {
    const std::uint64_t id = ++id_;
    opened_ = loaded_ = played_ = failed_ = false;
    silent_.setItem(0);
    player_.stop();
    const QString scheme = url.scheme();
    if (resolver_ && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        resolveThenOpen(QPointer<QtAudioBackend>(this), id, url, resolver_);
    else
        open(id, url);
    return id;
}

void QtAudioBackend::open(std::uint64_t id, const QUrl& url) {
    if (id != id_) return;
    opened_ = true;
    // Chosen per item: a device may appear or go between items.
    audible_ = !QMediaDevices::audioOutputs().isEmpty();
    if (audible_) {
        output_.setDevice(QMediaDevices::defaultAudioOutput());
        if (player_.audioOutput() != &output_) player_.setAudioOutput(&output_);
    } else if (player_.audioOutput()) {
        player_.setAudioOutput(nullptr);
    }
    // The backend may report a failure from inside setSource(): fail() only posts.
    player_.setSource(url);
}

void QtAudioBackend::unload() {
    ++id_;
    opened_ = loaded_ = played_ = failed_ = false;
    silent_.setItem(0);
    player_.stop();
    if (!player_.source().isEmpty()) player_.setSource(QUrl());
}

void QtAudioBackend::play() {
    if (!loaded_ || failed_) return;
    played_ = true;
    if (audible_)
        player_.play();
    else
        silent_.play();
}

void QtAudioBackend::pause() {
    if (audible_)
        player_.pause();
    else
        silent_.pause();
}

qint64 QtAudioBackend::position() const {
    return audible_ ? player_.position() : silent_.position();
}

void QtAudioBackend::post(std::uint64_t id, Event event, const QString& detail) {
    // Never answer from inside a QMediaPlayer call or signal: the player may be re-entered.
    QPointer<QtAudioBackend> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, id, event, detail] {
            if (self && self->id_ == id && self->sink_) {
                auto sink = self->sink_;
                sink(id, event, detail);
            }
        },
        Qt::QueuedConnection);
}

void QtAudioBackend::fail(const QString& detail) {
    if (failed_) return;
    failed_ = true;
    silent_.setItem(0);
    post(id_, Event::failed, detail);
}

void QtAudioBackend::onStatus(QMediaPlayer::MediaStatus status) {
    if (!opened_ || failed_) return;  // after an error the ffmpeg backend still reports "loaded"
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        if (!loaded_) {
            loaded_ = true;
            silent_.setItem(player_.duration());
            post(id_, Event::loaded);
        }
        break;
    case QMediaPlayer::EndOfMedia:
        if (audible_ && played_) post(id_, Event::ended);
        break;
    case QMediaPlayer::InvalidMedia:
        fail(player_.errorString().isEmpty() ? QStringLiteral("the audio cannot be played")
                                             : player_.errorString());
        break;
    default:
        break;
    }
}

}  // namespace kivo::platform

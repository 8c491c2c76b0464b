#include "kivo_components/features/assessment_inputs/video_slider_player.h"

#include <algorithm>

#include "kivo_components/features/assessment_inputs/answer_rules.h"

#include <QQmlInfo>

#include <QCoro/QCoroTask>

namespace kivo::components {

using platform::FileCache;
using platform::VideoPlayerController;

namespace {

// Free coroutine: it holds the element only through a QPointer and the controller only
// through its initialisation task (which answers false if the controller goes first).
QCoro::Task<> prepareVideo(QPointer<VideoSliderPlayer> target, std::uint64_t generation,
                           std::shared_ptr<FileCache> cache, platform::VideoPlayerOptions options, QUrl url) {
    std::optional<QString> file;
    if (cache) {
        try {
            file = co_await cache->lookup(url);
        } catch (const std::exception&) {
            file.reset();  // an unreadable index: stream instead
        }
    }
    if (!target) co_return;
    VideoControllerPtr controller = videoControllerFor(file, url, options);
    target->adopt(generation, controller);
    auto initialising = controller->initialize();
    controller.reset();
    const bool ok = co_await initialising;
    if (!target) co_return;
    // Streamed the first time: keep the file for the next time.
    if (ok && !file && cache) cache->prefetch(url);
    target->prepared(generation, ok);
}

}  // namespace

VideoSliderPlayer::VideoSliderPlayer(QObject* parent) : VideoMediaModel(Follow::Start, parent) {
    seekWatch_.setSingleShot(true);
    seekWatch_.setInterval(300);
    connect(&seekWatch_, &QTimer::timeout, this, [this] {
        if (const auto next = throttle_.landed()) seekTo(*next);
    });
}

VideoSliderPlayer::~VideoSliderPlayer() = default;

MediaView::Value VideoSliderPlayer::view() const {
    if (failed_) return MediaView::Empty;
    const auto& c = videoController();
    if (!c) return MediaView::Loading;
    return ownedVideoPlayerView(c->status());
}

void VideoSliderPlayer::setBoxWidth(qreal w) {
    if (qFuzzyCompare(w + 1, boxWidth_ + 1)) return;
    boxWidth_ = w;
    emit changed();
}

qreal VideoSliderPlayer::boxHeight() const {
    if (showsEmpty()) return 200;
    if (!showsVideo()) return 0;
    const qreal ratio = aspectRatio();
    return ratio > 0 ? std::min(boxWidth_ / ratio, qreal(420)) : boxWidth_ * 9 / 16;
}

int VideoSliderPlayer::sliderMax() const {
    const auto& c = videoController();
    return c && c->isInitialized() ? videoSliderMax(c->duration()) : 0;
}

qint64 VideoSliderPlayer::position() const {
    const auto& c = videoController();
    return c ? c->position() : 0;
}

bool VideoSliderPlayer::playsLocalFile() const {
    const auto& c = videoController();
    return c && c->isLocalFile();
}

QString VideoSliderPlayer::release(qreal v) {
    throttle_.reset();
    seekWatch_.stop();
    const std::int64_t second = videoSliderSecond(v);
    if (const auto& c = videoController(); c && c->isInitialized()) c->seek(second * 1000);
    return videoSliderAnswer(v);
}

void VideoSliderPlayer::follow(qreal v) {
    const auto& c = videoController();
    if (!c || !c->isInitialized()) return;
    if (const auto now = throttle_.want(videoSliderSecond(v) * 1000)) seekTo(*now);
}

void VideoSliderPlayer::seekTo(std::int64_t ms) {
    const auto& c = videoController();
    if (!c) {
        throttle_.reset();
        return;
    }
    seekTarget_ = ms;
    ++dragSeeks_;
    seekWatch_.start();
    c->seek(ms);
    emit changed();
}

void VideoSliderPlayer::controllerChanged() {
    // A seek has landed when the player reports its target position.
    if (throttle_.outstanding()) {
        const auto& c = videoController();
        if (c && c->position() == seekTarget_) {
            seekWatch_.stop();
            if (const auto next = throttle_.landed()) seekTo(*next);
        }
    }
    emit changed();
}

void VideoSliderPlayer::setInitialValue(const QString& v) {
    if (v == initialValue_) return;
    initialValue_ = v;
    emit changed();
}

qreal VideoSliderPlayer::startValue() const {
    bool ok = false;
    const qlonglong seconds = initialValue_.toLongLong(&ok);
    if (!ok || seconds < 0) return 0;
    const int max = sliderMax();
    return qreal(max > 0 ? std::min<qlonglong>(seconds, max) : seconds);
}

void VideoSliderPlayer::start() {
    ++generation_;
    setVideoController(nullptr);
    failed_ = false;
    const std::optional<QUrl> parsed = parseMediaUrl(url());
    if (!parsed) {
        failed_ = true;
        emit changed();
        return;
    }
    std::shared_ptr<FileCache> cache;
    if (state::Container* container = this->container()) {
        try {
            cache = container->read(fileCacheProvider);
        } catch (const std::exception& e) {
            qmlWarning(this) << "no file cache: " << e.what();
        }
    }
    emit changed();
    prepareVideo(this, generation_, std::move(cache), videoPlayerOptionsOf(container()), *parsed);
}

void VideoSliderPlayer::adopt(std::uint64_t generation, VideoControllerPtr controller) {
    if (generation != generation_) return;
    setVideoController(std::move(controller));
    emit changed();
}

void VideoSliderPlayer::prepared(std::uint64_t generation, bool ok) {
    if (generation != generation_) return;
    if (!ok) {
        failed_ = true;
    } else if (const auto& c = videoController()) {
        c->pause();
        // The first frame (or a stored answer's second), without playing.
        c->seek(std::int64_t(startValue()) * 1000);
    }
    emit changed();
}

}  // namespace kivo::components

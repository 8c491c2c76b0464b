#include "kivo_components/common_widgets/media/media_views.h"

#include "state/qml_bridge.h"

#include <QQmlContext>
#include <QQmlInfo>

#include <QCoro/QCoroTask>

namespace kivo::components {

using platform::FileCache;
using platform::VideoPlayerController;
using state::DisplayState;

// ---- rules ----------------------------------------------------------------------------------

QString videoWidgetView(DisplayState state, const VideoPlayerController* controller) {
    switch (state) {
    case DisplayState::Loading: return QStringLiteral("loading");
    case DisplayState::Error: return QStringLiteral("empty");
    case DisplayState::Data: break;
    }
    if (!controller) return QStringLiteral("empty");
    return controller->isInitialized() ? QStringLiteral("video") : QStringLiteral("loading");
}

QString cachedVideoPlayerView(DisplayState state) {
    switch (state) {
    case DisplayState::Data: return QStringLiteral("player");
    case DisplayState::Error: return QStringLiteral("error");
    case DisplayState::Loading: break;
    }
    return QStringLiteral("loading");
}

QString ownedVideoPlayerView(VideoPlayerController::Status status) {
    switch (status) {
    case VideoPlayerController::Status::Ready: return QStringLiteral("video");
    case VideoPlayerController::Status::Failed: return QStringLiteral("empty");
    case VideoPlayerController::Status::Uninitialized:
    case VideoPlayerController::Status::Initializing: break;
    }
    return QStringLiteral("loading");
}

QString cachedImageView(bool emptyUrl, ImageFetch fetch, ImageStatus imageStatus) {
    if (emptyUrl) return QStringLiteral("empty");
    switch (fetch) {
    case ImageFetch::Fetching: return QStringLiteral("loading");
    case ImageFetch::Failed: return QStringLiteral("error");
    case ImageFetch::HaveSource: break;
    }
    switch (imageStatus) {
    case ImageStatus::Ready: return QStringLiteral("image");
    case ImageStatus::Error: return QStringLiteral("error");
    case ImageStatus::Null:
    case ImageStatus::Loading: break;
    }
    return QStringLiteral("loading");
}

QString playPauseIcon(bool isPlaying) {
    return isPlaying ? QStringLiteral("assets/pause_icon.svg")
                     : QStringLiteral("assets/play_icon.svg");
}

state::Container* containerFor(const QObject* object) {
    for (auto* ctx = qmlContext(object); ctx; ctx = ctx->parentContext()) {
        const auto v = ctx->contextProperty(QString::fromLatin1(state::kContainerContextProperty));
        if (auto* c = qobject_cast<state::Container*>(v.value<QObject*>())) return c;
    }
    return nullptr;
}

// ---- VideoSinkLink --------------------------------------------------------------------------

VideoSinkLink::~VideoSinkLink() {
    if (controller_ && sink_) controller_->removeVideoSink(sink_);
}

void VideoSinkLink::setSink(QObject* sink) {
    auto* s = qobject_cast<QVideoSink*>(sink);
    if (s == sink_) return;
    if (controller_ && sink_) controller_->removeVideoSink(sink_);
    sink_ = s;
    if (controller_ && sink_) controller_->addVideoSink(sink_);
}

void VideoSinkLink::setController(VideoControllerPtr controller) {
    if (controller == controller_) return;
    if (controller_ && sink_) controller_->removeVideoSink(sink_);
    controller_ = std::move(controller);
    if (controller_ && sink_) controller_->addVideoSink(sink_);
}

// ---- VideoControllerWatch -------------------------------------------------------------------

VideoControllerWatch::VideoControllerWatch(QObject* parent) : QObject(parent) {}

VideoControllerWatch::~VideoControllerWatch() {
    QObject::disconnect(controllerChanged_);
    sub_.cancel();
}

void VideoControllerWatch::setUrl(const QString& url) {
    if (url == url_) return;
    url_ = url;
    emit urlChanged();
    resubscribe();
}

void VideoControllerWatch::setVideoSink(QObject* sink) {
    if (sink == link_.sink()) return;
    link_.setSink(sink);
    emit videoSinkChanged();
}

qreal VideoControllerWatch::aspectRatio() const {
    return link_.controller() ? link_.controller()->aspectRatio() : 0;
}

bool VideoControllerWatch::playing() const {
    return link_.controller() && link_.controller()->isPlaying();
}

void VideoControllerWatch::componentComplete() {
    complete_ = true;
    resubscribe();
}

void VideoControllerWatch::resubscribe() {
    // Bindings set properties one by one while the element is created: wait for all of them.
    if (!complete_) return;
    sub_.cancel();
    container_ = containerFor(this);
    if (!container_) {
        qmlWarning(this) << "no state container for videoPlayerNotifierProvider";
        shown_ = DisplayState::Error;
        status_ = QStringLiteral("error");
        view_ = QStringLiteral("empty");
        setController(nullptr);
        emit changed();
        return;
    }
    sub_ = container_->watch(videoPlayerNotifierProvider(url_), [this] { refresh(); });
    refresh();
}

void VideoControllerWatch::refresh() {
    if (!container_) return;
    const auto value = container_->read(videoPlayerNotifierProvider(url_));
    shown_ = value.displayState();
    status_ = QString::fromLatin1(state::displayStateName(shown_));
    error_ = value.hasError() ? QString::fromStdString(value.errorMessage()) : QString();
    // The previous controller stays on screen while a refresh runs.
    const VideoControllerPtr* data = value.dataOrNull();
    setController(shown_ == DisplayState::Error || !data ? nullptr : *data);
    view_ = videoWidgetView(shown_, link_.controller().get());
    emit changed();
}

void VideoControllerWatch::setController(VideoControllerPtr c) {
    if (c == link_.controller()) return;
    QObject::disconnect(controllerChanged_);
    link_.setController(std::move(c));
    if (auto* raw = link_.controller().get()) {
        controllerChanged_ = connect(raw, &VideoPlayerController::changed, this, [this] {
            view_ = videoWidgetView(shown_, link_.controller().get());
            emit changed();
        });
    }
}

// ---- CachedFileWatch ------------------------------------------------------------------------

CachedFileWatch::CachedFileWatch(QObject* parent) : QObject(parent) {}
CachedFileWatch::~CachedFileWatch() { sub_.cancel(); }

void CachedFileWatch::setUrl(const QString& url) {
    if (url == url_) return;
    url_ = url;
    emit urlChanged();
    resubscribe();
}

void CachedFileWatch::componentComplete() {
    complete_ = true;
    resubscribe();
}

void CachedFileWatch::resubscribe() {
    if (!complete_) return;
    sub_.cancel();
    container_ = containerFor(this);
    if (!container_) {
        qmlWarning(this) << "no state container for cachedFileProvider";
        view_ = QStringLiteral("error");
        file_.clear();
        emit changed();
        return;
    }
    sub_ = container_->watch(cachedFileProvider(url_), [this] { refresh(); });
    refresh();
}

void CachedFileWatch::refresh() {
    if (!container_) return;
    const auto value = container_->read(cachedFileProvider(url_));
    const DisplayState shown = value.displayState();
    view_ = cachedVideoPlayerView(shown);
    const std::optional<QString>* data = value.dataOrNull();
    file_ = shown == DisplayState::Data && data && *data ? **data : QString();
    emit changed();
}

// ---- OwnedVideoPlayer -----------------------------------------------------------------------

OwnedVideoPlayer::OwnedVideoPlayer(QObject* parent) : QObject(parent) {}
OwnedVideoPlayer::~OwnedVideoPlayer() = default;

void OwnedVideoPlayer::setUrl(const QString& url) {
    if (url == url_) return;
    url_ = url;  // the controller made at completion stays
    emit urlChanged();
}

void OwnedVideoPlayer::setFile(const QString& file) {
    if (file == file_) return;
    file_ = file;
    emit fileChanged();
}

void OwnedVideoPlayer::setVideoSink(QObject* sink) {
    if (sink == link_.sink()) return;
    link_.setSink(sink);
    emit videoSinkChanged();
}

QString OwnedVideoPlayer::view() const {
    return link_.controller() ? ownedVideoPlayerView(link_.controller()->status())
                              : QStringLiteral("loading");
}

qreal OwnedVideoPlayer::aspectRatio() const {
    return link_.controller() ? link_.controller()->aspectRatio() : 0;
}

void OwnedVideoPlayer::componentComplete() {
    const auto options = videoPlayerOptions();
    VideoControllerPtr c;
    if (!file_.isEmpty()) {
        c = VideoPlayerController::forFile(file_, options);
    } else {
        // An unusable URL gives a controller without a source: its initialisation fails.
        c = VideoPlayerController::forNetwork(parseMediaUrl(url_).value_or(QUrl()), options);
    }
    connect(c.get(), &VideoPlayerController::changed, this, &OwnedVideoPlayer::changed);
    link_.setController(c);
    c->setLooping(true);
    // Not awaited: changed() reports the outcome. Play is asked for at once.
    c->initialize();
    c->play();
    emit changed();
}

// ---- CachedImageSource ----------------------------------------------------------------------

namespace {

QCoro::Task<> fetchImage(QPointer<CachedImageSource> target, std::uint64_t generation,
                         std::shared_ptr<FileCache> cache, QUrl url) {
    std::optional<QString> path = co_await cache->download(url);
    if (target) target->fetched(generation, path);
}

bool isNetworkUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

CachedImageSource::CachedImageSource(QObject* parent) : QObject(parent) {}
CachedImageSource::~CachedImageSource() = default;

void CachedImageSource::setUrl(const QString& url) {
    if (url == url_) return;
    url_ = url;
    emit urlChanged();
    restart();
}

void CachedImageSource::setImageStatus(int status) {
    const auto s = static_cast<ImageStatus>(status);
    if (s == imageStatus_) return;
    imageStatus_ = s;
    emit changed();
}

QString CachedImageSource::view() const {
    return cachedImageView(url_.trimmed().isEmpty(), fetch_, imageStatus_);
}

void CachedImageSource::componentComplete() {
    complete_ = true;
    restart();
}

void CachedImageSource::restart() {
    if (!complete_) return;
    ++generation_;
    source_.clear();
    fetch_ = ImageFetch::Fetching;
    const auto parsed = parseMediaUrl(url_);
    if (url_.trimmed().isEmpty()) {
        // EmptyImage: nothing to fetch.
    } else if (!parsed) {
        fetch_ = ImageFetch::Failed;
    } else if (!isNetworkUrl(*parsed)) {
        source_ = *parsed;  // an asset or local file: the Image reads it itself
        fetch_ = ImageFetch::HaveSource;
    } else if (auto* container = containerFor(this)) {
        std::shared_ptr<FileCache> cache;
        std::optional<QString> cached;
        try {
            cache = container->read(fileCacheProvider);
            cached = cache->lookupNow(*parsed);
        } catch (const std::exception& e) {
            // An unreadable index: fetch the picture anyway (the download tells).
            qmlWarning(this) << "file cache lookup failed: " << e.what();
        }
        if (cached) {
            source_ = QUrl::fromLocalFile(*cached);
            fetch_ = ImageFetch::HaveSource;
        } else if (cache) {
            fetchImage(this, generation_, cache, *parsed);
        } else {
            fetch_ = ImageFetch::Failed;
        }
    } else {
        qmlWarning(this) << "no state container for the file cache";
        fetch_ = ImageFetch::Failed;
    }
    emit changed();
}

void CachedImageSource::fetched(std::uint64_t generation, const std::optional<QString>& path) {
    if (generation != generation_) return;
    if (path) {
        source_ = QUrl::fromLocalFile(*path);
        fetch_ = ImageFetch::HaveSource;
    } else {
        fetch_ = ImageFetch::Failed;
    }
    emit changed();
}

}  // namespace kivo::components

#include "kivo_components/common_widgets/media/media_views.h"

#include <QQmlInfo>

#include <QCoro/QCoroTask>

namespace kivo::components {

using platform::FileCache;
using platform::VideoPlayerController;
using state::DisplayState;

// ---- rules ----------------------------------------------------------------------------------

MediaView::Value videoWidgetView(DisplayState state, const VideoPlayerController* controller) {
    switch (state) {
    case DisplayState::Loading: return MediaView::Loading;
    case DisplayState::Error: return MediaView::Empty;
    case DisplayState::Data: break;
    }
    if (!controller) return MediaView::Empty;
    return controller->isInitialized() ? MediaView::Video : MediaView::Loading;
}

MediaView::Value cachedVideoPlayerView(DisplayState state) {
    switch (state) {
    case DisplayState::Data: return MediaView::Player;
    case DisplayState::Error: return MediaView::Error;
    case DisplayState::Loading: break;
    }
    return MediaView::Loading;
}

MediaView::Value ownedVideoPlayerView(VideoPlayerController::Status status) {
    switch (status) {
    case VideoPlayerController::Status::Ready: return MediaView::Video;
    case VideoPlayerController::Status::Failed: return MediaView::Empty;
    case VideoPlayerController::Status::Uninitialized:
    case VideoPlayerController::Status::Initializing: break;
    }
    return MediaView::Loading;
}

MediaView::Value cachedImageView(bool emptyUrl, ImageFetch fetch, ImageStatus imageStatus) {
    if (emptyUrl) return MediaView::Empty;
    switch (fetch) {
    case ImageFetch::Fetching: return MediaView::Loading;
    case ImageFetch::Failed: return MediaView::Error;
    case ImageFetch::HaveSource: break;
    }
    switch (imageStatus) {
    case ImageStatus::Ready: return MediaView::Image;
    case ImageStatus::Error: return MediaView::Error;
    case ImageStatus::Null:
    case ImageStatus::Loading: break;
    }
    return MediaView::Loading;
}

QString playPauseIcon(bool isPlaying) {
    return isPlaying ? QStringLiteral("assets/pause_icon.svg")
                     : QStringLiteral("assets/play_icon.svg");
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

// ---- MediaModel -------------------------------------------------------------------------------

MediaModel::MediaModel(Follow follow, QObject* parent) : ScreenModel(parent), follow_(follow) {}

void MediaModel::setUrl(const QString& url) {
    if (url == url_) return;
    url_ = url;
    emit urlChanged();
    switch (follow_) {
    case Follow::Rebind: rebind(); break;
    case Follow::Start:
        if (isBound())
            rebind();
        else
            startIfReady();
        break;
    case Follow::Once: break;
    }
}

void MediaModel::componentComplete() {
    complete_ = true;
    ScreenModel::componentComplete();
    if (follow_ == Follow::Start && !isBound()) startIfReady();
}

void MediaModel::bind() {
    if (follow_ == Follow::Start) startIfReady();
}

void MediaModel::startIfReady() {
    // Outside QML (no completion) only a container starts it.
    if (!complete_ && !isBound()) return;
    start();
}

// ---- VideoMediaModel ---------------------------------------------------------------------------

VideoMediaModel::~VideoMediaModel() { QObject::disconnect(controllerChanged_); }

void VideoMediaModel::setVideoSink(QObject* sink) {
    if (sink == link_.sink()) return;
    link_.setSink(sink);
    emit videoSinkChanged();
}

qreal VideoMediaModel::aspectRatio() const {
    return link_.controller() ? link_.controller()->aspectRatio() : 0;
}

void VideoMediaModel::setVideoController(VideoControllerPtr controller) {
    if (controller == link_.controller()) return;
    QObject::disconnect(controllerChanged_);
    link_.setController(std::move(controller));
    if (auto* raw = link_.controller().get())
        controllerChanged_ = connect(raw, &VideoPlayerController::changed, this, [this] { controllerChanged(); });
}

// ---- CachedVideoPlayerWidgetModel ----------------------------------------------------------

CachedVideoPlayerWidgetModel::~CachedVideoPlayerWidgetModel() {
    setVideoController(nullptr);
    unbind();
}

bool CachedVideoPlayerWidgetModel::playing() const {
    return videoController() && videoController()->isPlaying();
}

void CachedVideoPlayerWidgetModel::bind() {
    watch(videoPlayerNotifierProvider(url()),
          [this](const state::AsyncValue<VideoControllerPtr>& value) { show(value); });
}

void CachedVideoPlayerWidgetModel::show(const state::AsyncValue<VideoControllerPtr>& value) {
    shown_ = value.displayState();
    error_ = value.hasError() ? QString::fromStdString(value.errorMessage()) : QString();
    // The previous controller stays on screen while a refresh runs.
    const VideoControllerPtr* data = value.dataOrNull();
    setVideoController(shown_ == DisplayState::Error || !data ? nullptr : *data);
    view_ = videoWidgetView(shown_, videoController().get());
    emit changed();
}

void CachedVideoPlayerWidgetModel::controllerChanged() {
    view_ = videoWidgetView(shown_, videoController().get());
    emit changed();
}

// ---- CachedVideoPlayerModel ----------------------------------------------------------------

void CachedVideoPlayerModel::bind() {
    watch(cachedFileProvider(url()), [this](const state::AsyncValue<std::optional<QString>>& value) {
        const DisplayState shown = value.displayState();
        view_ = cachedVideoPlayerView(shown);
        const std::optional<QString>* data = value.dataOrNull();
        file_ = shown == DisplayState::Data && data && *data ? **data : QString();
        emit changed();
    });
}

// ---- KivoVideoPlayerModel ------------------------------------------------------------------

void KivoVideoPlayerModel::setFile(const QString& file) {
    if (file == file_) return;
    file_ = file;
    emit fileChanged();
}

MediaView::Value KivoVideoPlayerModel::view() const {
    return videoController() ? ownedVideoPlayerView(videoController()->status()) : MediaView::Loading;
}

void KivoVideoPlayerModel::componentComplete() {
    VideoMediaModel::componentComplete();
    // An unusable URL gives a controller without a source: its initialisation fails.
    VideoControllerPtr c = videoControllerFor(file_.isEmpty() ? std::nullopt : std::optional(file_),
                                              parseMediaUrl(url()).value_or(QUrl()), videoPlayerOptionsOf(container()));
    setVideoController(c);
    c->setLooping(true);
    // Not awaited: changed() reports the outcome. Play is asked for at once.
    c->initialize();
    c->play();
    emit changed();
}

// ---- CachedImageModel -------------------------------------------------------------------------

namespace {

QCoro::Task<> fetchImage(QPointer<CachedImageModel> target, std::uint64_t generation,
                         std::shared_ptr<FileCache> cache, QUrl url) {
    std::optional<QString> path = co_await cache->download(url);
    if (target) target->fetched(generation, path);
}

bool isNetworkUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

void CachedImageModel::setImageStatus(int status) {
    const auto s = static_cast<ImageStatus>(status);
    if (s == imageStatus_) return;
    imageStatus_ = s;
    emit imageStatusChanged();
    emit viewChanged();
}

MediaView::Value CachedImageModel::view() const {
    return cachedImageView(url().trimmed().isEmpty(), fetch_, imageStatus_);
}

void CachedImageModel::start() {
    ++generation_;
    QUrl source;
    fetch_ = ImageFetch::Fetching;
    const auto parsed = parseMediaUrl(url());
    if (url().trimmed().isEmpty()) {
        // EmptyImage: nothing to fetch.
    } else if (!parsed) {
        fetch_ = ImageFetch::Failed;
    } else if (!isNetworkUrl(*parsed)) {
        source = *parsed;  // an asset or local file: the Image reads it itself
        fetch_ = ImageFetch::HaveSource;
    } else if (state::Container* container = this->container()) {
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
            source = QUrl::fromLocalFile(*cached);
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
    setSource(source);
    emit viewChanged();
}

void CachedImageModel::setSource(const QUrl& source) {
    if (source == source_) return;
    source_ = source;
    emit sourceChanged();
}

void CachedImageModel::fetched(std::uint64_t generation, const std::optional<QString>& path) {
    if (generation != generation_) return;
    if (path) {
        fetch_ = ImageFetch::HaveSource;
        setSource(QUrl::fromLocalFile(*path));
    } else {
        fetch_ = ImageFetch::Failed;
    }
    emit viewChanged();
}

}  // namespace kivo::components

#include "kivo_components/common_widgets/media/media_holders.h"

#include "state/qml_bridge.h"

#include <QDebug>

namespace kivo::components {

using platform::FileCache;
using platform::VideoPlayerController;
using platform::VideoPlayerOptions;

VideoPlayerOptions videoPlayerOptions(std::shared_ptr<platform::ApplicationState> applicationState) {
    VideoPlayerOptions o;
    o.mixWithOthers = true;
    o.allowBackgroundPlayback = false;
    o.applicationState = std::move(applicationState);
    return o;
}

VideoPlayerOptions videoPlayerOptionsOf(state::Container* container) {
    return videoPlayerOptions(container ? container->read(applicationStateProvider) : nullptr);
}

VideoControllerPtr videoControllerFor(const std::optional<QString>& file, const QUrl& url,
                                      const VideoPlayerOptions& options) {
    return file ? VideoPlayerController::forFile(*file, options) : VideoPlayerController::forNetwork(url, options);
}

std::optional<QUrl> parseMediaUrl(const QString& url) {
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    QUrl u(trimmed, QUrl::StrictMode);
    if (!u.isValid() || u.isRelative()) return std::nullopt;
    // A network URL needs a host; a local one a path.
    if (u.isLocalFile() ? u.toLocalFile().isEmpty() : u.host().isEmpty()) return std::nullopt;
    return u;
}

std::shared_ptr<FileCache> makeFileCache(const QString& directory) {
    // Deleted from the event loop: a download of it may be reporting right now.
    return std::shared_ptr<FileCache>(new FileCache(directory),
                                      [](FileCache* c) { c->deleteLater(); });
}

CachedVideoPlayerService::CachedVideoPlayerService(std::shared_ptr<FileCache> cache,
                                                   VideoPlayerOptions options)
    : cache_(std::move(cache)), options_(options) {}

namespace {

// Free coroutine: it owns what it uses, so the service may go while it runs.
QCoro::Task<VideoControllerPtr> controllerFor(std::shared_ptr<FileCache> cache,
                                              VideoPlayerOptions options, QString url) {
    VideoControllerPtr controller;
    bool failed = false;
    try {
        const std::optional<QUrl> parsed = parseMediaUrl(url);
        if (!parsed || !cache) throw VideoLoadError();
        const QUrl source = *parsed;
        std::optional<QString> file = co_await cache->lookup(source);
        if (!file) cache->prefetch(source);
        controller = videoControllerFor(file, source, options);
        if (!controller) throw VideoLoadError();
    } catch (...) {
        failed = true;
    }
    if (failed) throw VideoLoadError();
    co_return controller;
}

}  // namespace

QCoro::Task<VideoControllerPtr> CachedVideoPlayerService::getControllerForVideo(QString url) {
    return controllerFor(cache_, options_, std::move(url));
}

QCoro::Task<VideoControllerPtr> VideoPlayerNotifier::build(const QString& url) {
    // The holder keeps this notifier alive while its build runs.
    const state::Ref ref = this->ref();
    auto service = ref.read(videoPlayerRepositoryProvider);
    VideoControllerPtr made = co_await service->getControllerForVideo(url);

    // The holder owns the controller: once it is disposed (even mid-initialisation) the
    // controller goes, which also ends a pending initialisation.
    auto owned = std::make_shared<VideoControllerPtr>(made);
    std::weak_ptr<VideoPlayerController> weak = made;
    ref.onDispose([owned] { owned->reset(); });
    auto initialising = made->initialize();
    made.reset();

    const bool ok = co_await initialising;
    VideoControllerPtr controller = weak.lock();
    if (!controller) throw state::DisposedError("videoPlayerNotifierProvider(" + url.toStdString() +
                                                ") was disposed while its video loaded");
    if (!ok) {
        // A cached file the player cannot open is forgotten: the next opening downloads it
        // again instead of failing on the same file for ever.
        if (const auto parsed = parseMediaUrl(url); parsed && controller->isLocalFile())
            if (auto cache = ref.read(fileCacheProvider)) cache->drop(*parsed);
        owned->reset();  // a failed controller is of no use to anyone
        throw std::runtime_error(controller->errorString().toStdString());
    }
    controller->setLooping(true);
    controller->setVolume(0);
    controller->play();
    co_return controller;
}

QCoro::Task<std::optional<QString>> cachedFile(state::Ref ref, const QString& url) {
    auto cache = ref.watch(fileCacheProvider);
    const std::optional<QUrl> parsed = parseMediaUrl(url);
    // A URL that is no URL has no file and nothing to download.
    if (!parsed) co_return std::nullopt;
    const QUrl source = *parsed;
    std::optional<QString> file = co_await cache->lookup(source);
    if (!file) cache->prefetch(source);
    co_return file;
}

}  // namespace kivo::components

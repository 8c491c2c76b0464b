#pragma once
// The media holders: the module's one file cache, the video player service and the holders
// the video views watch.
//
//   mediaCacheDirectoryProvider   where the cache lives (the host's --cache-dir overrides it)
//   fileCacheProvider             the one FileCache, for videos and pictures
//   videoPlayerRepositoryProvider the CachedVideoPlayerService
//   cachedFileProvider(url)       the cached local file of url, or none (and warms the cache)
//   videoPlayerNotifierProvider(url)
//                                 an initialised, playing, looping, muted controller of url;
//                                 shared by every view of that url, disposed with the last one

#include "kivo_components/services/application_state_provider.h"

#include "platform/cache/file_cache.h"
#include "platform/media/video_player_controller.h"
#include "state/container.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kivo::components {

using VideoControllerPtr = std::shared_ptr<platform::VideoPlayerController>;

// What any failure before a controller exists turns into.
inline constexpr const char* kFailedToLoadVideo = "Failed to load video";

class VideoLoadError : public std::runtime_error {
public:
    VideoLoadError() : std::runtime_error(kFailedToLoadVideo) {}
};

// Gives video controllers for URLs.
class VideoPlayerService {
public:
    virtual ~VideoPlayerService() = default;
    // A new, uninitialised controller for url. Fails with VideoLoadError.
    virtual QCoro::Task<VideoControllerPtr> getControllerForVideo(QString url) = 0;
};

// The options every controller of the module is made with: its sound mixes with other audio,
// and it pauses while `applicationState` (the module's applicationStateProvider) is in the
// background.
platform::VideoPlayerOptions videoPlayerOptions(std::shared_ptr<platform::ApplicationState> applicationState = {});
// The same with the application state of `container`; without a container the controller
// follows no application state.
platform::VideoPlayerOptions videoPlayerOptionsOf(state::Container* container);

// A new controller of the cached file when there is one, else streaming url.
VideoControllerPtr videoControllerFor(const std::optional<QString>& file, const QUrl& url,
                                      const platform::VideoPlayerOptions& options);

// Plays the cached file of a URL when there is one; otherwise streams it from the network
// while the file is downloaded into the cache in the background.
class CachedVideoPlayerService final : public VideoPlayerService {
public:
    CachedVideoPlayerService(std::shared_ptr<platform::FileCache> cache,
                             platform::VideoPlayerOptions options = videoPlayerOptions());
    QCoro::Task<VideoControllerPtr> getControllerForVideo(QString url) override;

    const std::shared_ptr<platform::FileCache>& fileCache() const { return cache_; }
    const platform::VideoPlayerOptions& options() const { return options_; }

private:
    std::shared_ptr<platform::FileCache> cache_;
    platform::VideoPlayerOptions options_;
};

// The URL as the cache and the players take it; nothing when it cannot be played from
// (empty, relative, or malformed).
std::optional<QUrl> parseMediaUrl(const QString& url);

// The holder behind videoPlayerNotifierProvider(url).
class VideoPlayerNotifier : public state::AsyncNotifier<VideoControllerPtr> {
public:
    QCoro::Task<VideoControllerPtr> build(const QString& url);
};

// The computation of cachedFileProvider(url): the cached file, or none after starting its
// download.
QCoro::Task<std::optional<QString>> cachedFile(state::Ref ref, const QString& url);

inline const state::Provider<QString> mediaCacheDirectoryProvider{
    "mediaCacheDirectoryProvider",
    [](state::Ref&) { return platform::FileCache::defaultDirectory(); },
    {.keepAlive = true}};

std::shared_ptr<platform::FileCache> makeFileCache(const QString& directory);

inline const state::Provider<std::shared_ptr<platform::FileCache>> fileCacheProvider{
    "fileCacheProvider",
    [](state::Ref& ref) { return makeFileCache(ref.watch(mediaCacheDirectoryProvider)); },
    {.keepAlive = true}};

inline const state::Provider<std::shared_ptr<VideoPlayerService>> videoPlayerRepositoryProvider{
    "videoPlayerRepositoryProvider",
    [](state::Ref& ref) -> std::shared_ptr<VideoPlayerService> {
        return std::make_shared<CachedVideoPlayerService>(ref.watch(fileCacheProvider),
                                                          videoPlayerOptions(ref.watch(applicationStateProvider)));
    },
    {.keepAlive = true}};

inline const state::FutureProviderFamily<QString, std::optional<QString>> cachedFileProvider{
    "cachedFileProvider", cachedFile};

inline const state::AsyncNotifierProviderFamily<VideoPlayerNotifier, QString>
    videoPlayerNotifierProvider{"videoPlayerNotifierProvider"};


}  // namespace kivo::components

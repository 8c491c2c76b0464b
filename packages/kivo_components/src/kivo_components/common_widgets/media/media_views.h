#pragma once
// The C++ side of the media elements: one screen model per element, declared once by its
// QML file, with one typed `view` (MediaView) that says which view to show. The QML files
// only lay the views out and bind to these.
//
//   CachedVideoPlayerWidgetModel { url; videoSink: output.videoSink }  // CachedVideoPlayerWidget
//   CachedVideoPlayerModel { url }                                      // CachedVideoPlayer
//   KivoVideoPlayerModel { url; file; videoSink: output.videoSink }     // KivoVideoPlayer
//   CachedImageModel { url; imageStatus: image.status }                 // CachedImage
//
// Each finds the module's container as every screen model does; destroying an element ends
// its watch, so an auto-dispose holder goes with its last view.

#include "kivo_components/common_widgets/media/media_holders.h"

#include "state/async_value.h"
#include "state/qml_screen.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVideoSink>

#include <cstdint>
#include <memory>
#include <optional>

namespace kivo::components {

// What a media element shows: MediaView.Loading (a spinner or skeleton), .Empty (the
// EmptyVideo / EmptyImage placeholder), .Error (the element's error text or icon), .Video
// (the video), .Player (CachedVideoPlayer: hands the file over to a player), .Image.
namespace MediaView {
Q_NAMESPACE
QML_ELEMENT
enum Value { Loading, Empty, Error, Video, Player, Image };
Q_ENUM_NS(Value)
}  // namespace MediaView

// ---- the view rules -------------------------------------------------------------------------

// CachedVideoPlayerWidget: Loading, Empty (a failure, or no controller) or Video.
MediaView::Value videoWidgetView(state::DisplayState state, const platform::VideoPlayerController* controller);
// CachedVideoPlayer: Player (a KivoVideoPlayer, with a file or none), Error or Loading.
MediaView::Value cachedVideoPlayerView(state::DisplayState state);
// KivoVideoPlayer: Loading until initialised, Video, or Empty when the video failed.
MediaView::Value ownedVideoPlayerView(platform::VideoPlayerController::Status status);

// How far a picture of CachedImage got.
enum class ImageFetch { Fetching, Failed, HaveSource };
// The Image element's status values (QQuickImageBase::Status).
enum class ImageStatus { Null = 0, Ready = 1, Loading = 2, Error = 3 };
// CachedImage: Empty (EmptyImage), Loading (spinner), Image or Error (error icon).
MediaView::Value cachedImageView(bool emptyUrl, ImageFetch fetch, ImageStatus imageStatus);

// The play/pause button's icon.
QString playPauseIcon(bool isPlaying);

// ---- screen models ---------------------------------------------------------------------------

// Shows one controller's frames in at most one sink, following controller and sink changes.
class VideoSinkLink {
public:
    ~VideoSinkLink();
    void setSink(QObject* sink);
    void setController(VideoControllerPtr controller);
    QObject* sink() const { return sink_; }
    const VideoControllerPtr& controller() const { return controller_; }

private:
    QPointer<QVideoSink> sink_;
    VideoControllerPtr controller_;
};

// The set-up every media element shares: the URL it shows, and how it follows a new one.
//   Rebind   bind() watches the URL's holder; a new URL binds again
//   Start    the element shows without a module too (assets, local files, streaming):
//            start() runs from bind() with a container, and without one once the element
//            is complete; a new URL starts it over either way
//   Once     the URL is read once, when the element is complete (componentComplete)
class MediaModel : public state::ScreenModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)

public:
    QString url() const { return url_; }
    void setUrl(const QString& url);
    void componentComplete() override;

signals:
    void urlChanged();

protected:
    enum class Follow { Rebind, Start, Once };
    MediaModel(Follow follow, QObject* parent);
    // Follow::Start: shows the current URL from scratch.
    virtual void start() {}
    void bind() override;

private:
    void startIfReady();

    Follow follow_;
    QString url_;
    bool complete_ = false;
};

// A video element: one controller's frames in the element's sink. A controller's changes
// reach controllerChanged() (by default: changed()).
class VideoMediaModel : public MediaModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(QObject* controller READ controller NOTIFY changed)
    Q_PROPERTY(qreal aspectRatio READ aspectRatio NOTIFY changed)

public:
    ~VideoMediaModel() override;

    QObject* videoSink() const { return link_.sink(); }
    void setVideoSink(QObject* sink);
    QObject* controller() const { return link_.controller().get(); }
    // 0 until a controller knows it.
    qreal aspectRatio() const;

signals:
    void videoSinkChanged();
    void changed();

protected:
    using MediaModel::MediaModel;
    const VideoControllerPtr& videoController() const { return link_.controller(); }
    // Shows `controller` (none: nothing) and follows its changes.
    void setVideoController(VideoControllerPtr controller);
    virtual void controllerChanged() { emit changed(); }

private:
    VideoSinkLink link_;
    QMetaObject::Connection controllerChanged_;
};

// CachedVideoPlayerWidget: watches videoPlayerNotifierProvider(url), the controller shared by
// every view of that URL.
class CachedVideoPlayerWidgetModel : public VideoMediaModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::MediaView::Value view READ view NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)

public:
    explicit CachedVideoPlayerWidgetModel(QObject* parent = nullptr) : VideoMediaModel(Follow::Rebind, parent) {}
    ~CachedVideoPlayerWidgetModel() override;

    MediaView::Value view() const { return view_; }
    QString error() const { return error_; }
    bool playing() const;

protected:
    void bind() override;
    void controllerChanged() override;

private:
    void show(const state::AsyncValue<VideoControllerPtr>& value);

    state::DisplayState shown_ = state::DisplayState::Loading;
    MediaView::Value view_ = MediaView::Loading;
    QString error_;
};

// CachedVideoPlayer: watches cachedFileProvider(url), the cached file of the URL or none.
class CachedVideoPlayerModel : public MediaModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::MediaView::Value view READ view NOTIFY changed)
    // The cached local file, "" when there is none.
    Q_PROPERTY(QString file READ file NOTIFY changed)

public:
    explicit CachedVideoPlayerModel(QObject* parent = nullptr) : MediaModel(Follow::Rebind, parent) {}

    MediaView::Value view() const { return view_; }
    QString file() const { return file_; }

signals:
    void changed();

protected:
    void bind() override;

private:
    MediaView::Value view_ = MediaView::Loading;
    QString file_;
};

// KivoVideoPlayer: a controller of its own, made when the element is complete from the file
// (when there is one) or the URL, and kept for the element's life.
class KivoVideoPlayerModel : public VideoMediaModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString file READ file WRITE setFile NOTIFY fileChanged)
    Q_PROPERTY(kivo::components::MediaView::Value view READ view NOTIFY changed)

public:
    explicit KivoVideoPlayerModel(QObject* parent = nullptr) : VideoMediaModel(Follow::Once, parent) {}

    QString file() const { return file_; }
    void setFile(const QString& file);
    MediaView::Value view() const;

    // The controller needs no holder: it is made once every property is set, with or
    // without a container.
    void componentComplete() override;

signals:
    void fileChanged();

private:
    QString file_;
};

// CachedImage: a picture through the module's file cache, a local file URL once cached
// (downloading it first when needed), the URL itself when it is not a network URL (assets,
// local files).
class CachedImageModel : public MediaModel {
    Q_OBJECT
    QML_ELEMENT
    // The Image's status, so that a picture that does not decode shows the error icon.
    Q_PROPERTY(int imageStatus READ imageStatus WRITE setImageStatus NOTIFY imageStatusChanged)
    // Its own signal: the Image's status changes while its source is being set.
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(kivo::components::MediaView::Value view READ view NOTIFY viewChanged)

public:
    // Assets and local files need no container: without one they still show.
    explicit CachedImageModel(QObject* parent = nullptr) : MediaModel(Follow::Start, parent) {}

    int imageStatus() const { return static_cast<int>(imageStatus_); }
    void setImageStatus(int status);
    QUrl source() const { return source_; }
    MediaView::Value view() const;

    // The end of a download started by this element (the generation tells stale ones apart).
    void fetched(std::uint64_t generation, const std::optional<QString>& path);

signals:
    void sourceChanged();
    void imageStatusChanged();
    void viewChanged();

protected:
    void start() override;

private:
    void setSource(const QUrl& source);

    std::uint64_t generation_ = 0;
    ImageFetch fetch_ = ImageFetch::Fetching;
    ImageStatus imageStatus_ = ImageStatus::Null;
    QUrl source_;
};

// KivoMedia: rules the media QML binds to.
class KivoMedia : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString playPauseIcon(bool isPlaying) {
        return kivo::components::playPauseIcon(isPlaying);
    }
};

}  // namespace kivo::components

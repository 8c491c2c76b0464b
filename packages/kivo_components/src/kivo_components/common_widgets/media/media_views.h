#pragma once
// The C++ side of the media views: small QML elements that watch the media holders (or own
// a controller, or fetch a picture through the file cache) and say which view to show. The
// QML files only lay the views out and bind to these.
//
//   VideoControllerWatch { url; videoSink: output.videoSink }   // CachedVideoPlayerWidget
//   CachedFileWatch { url }                                      // CachedVideoPlayer
//   OwnedVideoPlayer { url; file; videoSink: output.videoSink }  // KivoVideoPlayer
//   CachedImageSource { url; imageStatus: image.status }         // CachedImage
//
// Each finds the state container through the QML context property "stateContainer" (as
// HolderWatch does). Destroying an element ends its watch, so an auto-dispose holder goes
// with its last view.

#include "kivo_components/common_widgets/media/media_holders.h"

#include "state/async_value.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVideoSink>

#include <cstdint>
#include <memory>
#include <optional>

namespace kivo::components {

// ---- the view rules -------------------------------------------------------------------------

// CachedVideoPlayerWidget: "loading" (spinner), "empty" (EmptyVideo) or "video".
QString videoWidgetView(state::DisplayState state, const platform::VideoPlayerController* controller);
// CachedVideoPlayer: "player" (a KivoVideoPlayer, with a file or none), "error" or "loading".
QString cachedVideoPlayerView(state::DisplayState state);
// KivoVideoPlayer: "loading" until initialised, "video", or "empty" when the video failed.
QString ownedVideoPlayerView(platform::VideoPlayerController::Status status);

// How far a picture of CachedImage got.
enum class ImageFetch { Fetching, Failed, HaveSource };
// The Image element's status values (QQuickImageBase::Status).
enum class ImageStatus { Null = 0, Ready = 1, Loading = 2, Error = 3 };
// CachedImage: "empty" (EmptyImage), "loading" (spinner), "image" or "error" (error icon).
QString cachedImageView(bool emptyUrl, ImageFetch fetch, ImageStatus imageStatus);

// The play/pause button's icon.
QString playPauseIcon(bool isPlaying);

// The container a QML object's context gives (context property "stateContainer"), or null.
state::Container* containerFor(const QObject* object);

// ---- QML elements ---------------------------------------------------------------------------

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

// Watches videoPlayerNotifierProvider(url) for CachedVideoPlayerWidget.
class VideoControllerWatch : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QObject* controller READ controller NOTIFY changed)
    Q_PROPERTY(qreal aspectRatio READ aspectRatio NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)

public:
    explicit VideoControllerWatch(QObject* parent = nullptr);
    ~VideoControllerWatch() override;

    QString url() const { return url_; }
    void setUrl(const QString& url);
    QObject* videoSink() const { return link_.sink(); }
    void setVideoSink(QObject* sink);
    QString status() const { return status_; }
    QString view() const { return view_; }
    QString error() const { return error_; }
    QObject* controller() const { return link_.controller().get(); }
    qreal aspectRatio() const;
    bool playing() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void urlChanged();
    void videoSinkChanged();
    void changed();

private:
    void resubscribe();
    void refresh();
    void setController(VideoControllerPtr c);

    QString url_;
    bool complete_ = false;
    state::Subscription sub_;
    QPointer<state::Container> container_;
    VideoSinkLink link_;
    QMetaObject::Connection controllerChanged_;
    state::DisplayState shown_ = state::DisplayState::Loading;
    QString status_ = QStringLiteral("loading");
    QString view_ = QStringLiteral("loading");
    QString error_;
};

// Watches cachedFileProvider(url) for CachedVideoPlayer.
class CachedFileWatch : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString view READ view NOTIFY changed)
    // The cached local file, "" when there is none.
    Q_PROPERTY(QString file READ file NOTIFY changed)

public:
    explicit CachedFileWatch(QObject* parent = nullptr);
    ~CachedFileWatch() override;

    QString url() const { return url_; }
    void setUrl(const QString& url);
    QString view() const { return view_; }
    QString file() const { return file_; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void urlChanged();
    void changed();

private:
    void resubscribe();
    void refresh();

    QString url_;
    bool complete_ = false;
    state::Subscription sub_;
    QPointer<state::Container> container_;
    QString view_ = QStringLiteral("loading");
    QString file_;
};

// The controller of one KivoVideoPlayer, made when the element is complete from the file
// (when there is one) or the URL, and kept for the element's life.
class OwnedVideoPlayer : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString file READ file WRITE setFile NOTIFY fileChanged)
    Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QObject* controller READ controller NOTIFY changed)
    Q_PROPERTY(qreal aspectRatio READ aspectRatio NOTIFY changed)

public:
    explicit OwnedVideoPlayer(QObject* parent = nullptr);
    ~OwnedVideoPlayer() override;

    QString url() const { return url_; }
    void setUrl(const QString& url);
    QString file() const { return file_; }
    void setFile(const QString& file);
    QObject* videoSink() const { return link_.sink(); }
    void setVideoSink(QObject* sink);
    QString view() const;
    QObject* controller() const { return link_.controller().get(); }
    qreal aspectRatio() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void urlChanged();
    void fileChanged();
    void videoSinkChanged();
    void changed();

private:
    QString url_;
    QString file_;
    VideoSinkLink link_;
};

// A picture through the module's file cache: a local file URL once cached (downloading it
// first when needed), the URL itself when it is not a network URL (assets, local files).
class CachedImageSource : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    // The Image's status, so that a picture that does not decode shows the error icon.
    Q_PROPERTY(int imageStatus READ imageStatus WRITE setImageStatus NOTIFY imageStatusChanged)
    // Its own signal: the Image's status changes while its source is being set.
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)

public:
    explicit CachedImageSource(QObject* parent = nullptr);
    ~CachedImageSource() override;

    QString url() const { return url_; }
    void setUrl(const QString& url);
    int imageStatus() const { return static_cast<int>(imageStatus_); }
    void setImageStatus(int status);
    QUrl source() const { return source_; }
    QString view() const;

    void classBegin() override {}
    void componentComplete() override;

    // The end of a download started by this element (the generation tells stale ones apart).
    void fetched(std::uint64_t generation, const std::optional<QString>& path);

signals:
    void urlChanged();
    void sourceChanged();
    void imageStatusChanged();
    void viewChanged();

private:
    void restart();
    void setSource(const QUrl& source);

    QString url_;
    bool complete_ = false;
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

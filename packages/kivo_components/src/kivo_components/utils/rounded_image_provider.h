#pragma once
// image://kivorounded/<radius>/<percent-encoded URL>: a local picture (a file: URL, as the
// media cache hands it over, or a qrc: resource) scaled to cover the requested size, cropped
// to its middle and cut to rounded corners of `radius` pixels. Decoded off the UI thread.
// Qt Quick 6.4 cannot clip a picture to rounded corners without shaders; this serves the
// cover-fit thumbnails that need them. KivoPictures.rounded(source, radius) builds the URL.

#include <QImage>
#include <QObject>
#include <QQuickImageProvider>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

inline constexpr const char* kRoundedProviderId = "kivorounded";

// `source` scaled to cover `size` (the middle kept), corners rounded by `radius`.
QImage roundedCover(const QImage& source, QSize size, qreal radius);

class RoundedImageProvider : public QQuickImageProvider {
public:
    RoundedImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

class KivoPictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The provider's URL for a local picture; empty for an empty source.
    Q_INVOKABLE static QString rounded(const QUrl& source, qreal radius);
};

}  // namespace kivo::components

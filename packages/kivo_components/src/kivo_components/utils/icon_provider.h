#pragma once
// image://kivoicon/<asset>?color=AARRGGBB — an SVG asset of the "Kivo" module (for example
// assets/icon_close.svg, served from qrc:/Kivo/assets/icon_close.svg) painted entirely in one
// colour: the colour replaces the icon's own colours and keeps its shape and antialiasing.
// image://kivoasset/<asset> — a picture asset of the module (assets/kivo_logo_small.png),
// decoded by the format its name gives. A qrc: URL would have Qt Quick load every image
// format plugin first (it lists the readable formats), before the splash's first frame.

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>

namespace kivo::components {

inline constexpr const char* kIconProviderId = "kivoicon";
inline constexpr const char* kAssetProviderId = "kivoasset";

// Renders an SVG file (a resource path such as ":/Kivo/assets/icon_close.svg") at size,
// filled with color. An unreadable file gives a null image.
QImage renderTintedSvg(const QString& path, QSize size, const QColor& color);

class IconImageProvider : public QQuickImageProvider {
public:
    IconImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

// Scaled to the requested size, keeping its aspect when one side is 0.
class AssetImageProvider : public QQuickImageProvider {
public:
    AssetImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace kivo::components

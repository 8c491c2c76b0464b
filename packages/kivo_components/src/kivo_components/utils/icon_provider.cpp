#include "kivo_components/utils/icon_provider.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace kivo::components {

QImage renderTintedSvg(const QString& path, QSize size, const QColor& color) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return {};
    if (!size.isValid() || size.isEmpty()) size = renderer.defaultSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    // Keep the icon's coverage, replace its colours.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    p.end();
    return image;
}

IconImageProvider::IconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype q = id.indexOf(QLatin1Char('?'));
    const QString asset = q < 0 ? id : id.left(q);
    QColor color(Qt::black);
    if (q >= 0) {
        const QUrlQuery query(id.mid(q + 1));
        QString text = query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
        if (text.startsWith(QLatin1Char('#'))) text.remove(0, 1);
        bool ok = false;
        const uint argb = text.toUInt(&ok, 16);
        if (ok) color = QColor::fromRgba(text.size() <= 6 ? (0xFF000000u | argb) : argb);
    }
    QImage image;
    // Only the module's own assets, never a path that climbs out of them.
    if (asset.startsWith(QLatin1String("assets/")) && !asset.contains(QLatin1String("..")))
        image = renderTintedSvg(QStringLiteral(":/Kivo/") + asset, requestedSize, color);
    if (image.isNull()) {
        image = QImage(requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(1, 1),
                       QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    if (size) *size = image.size();
    return image;
}

AssetImageProvider::AssetImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage AssetImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    QImage image;
    const QString path = QStringLiteral(":/Kivo/") + id;
    if (id.startsWith(QLatin1String("assets/")) && !id.contains(QLatin1String("..")) && QFile::exists(path)) {
        // The format named and no detection: the reader asks no plugin what the bytes are.
        QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
        reader.setAutoDetectImageFormat(false);
        const QSize full = reader.size();
        if (full.isValid() && requestedSize.isValid() && !requestedSize.isEmpty()) {
            reader.setScaledSize(requestedSize);
        } else if (full.isValid() && !full.isEmpty() && (requestedSize.width() > 0 || requestedSize.height() > 0)) {
            reader.setScaledSize(requestedSize.width() > 0
                                     ? QSize(requestedSize.width(),
                                             qMax(1, qRound(qreal(full.height()) * requestedSize.width() / full.width())))
                                     : QSize(qMax(1, qRound(qreal(full.width()) * requestedSize.height() / full.height())),
                                             requestedSize.height()));
        }
        image = reader.read();
    }
    if (image.isNull()) {
        image = QImage(QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    if (size) *size = image.size();
    return image;
}

}  // namespace kivo::components

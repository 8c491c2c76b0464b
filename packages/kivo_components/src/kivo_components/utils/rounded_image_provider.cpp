#include "kivo_components/utils/rounded_image_provider.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kivo::components {

QImage roundedCover(const QImage& source, QSize size, qreal radius) {
    if (source.isNull()) return {};
    if (!size.isValid() || size.isEmpty()) size = source.size();
    const QImage scaled = source.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPoint offset((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    const qreal r = std::min(radius, std::min(size.width(), size.height()) / 2.0);
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), r, r);
    p.setClipPath(clip);
    p.drawImage(QPoint(0, 0), scaled, QRect(offset, size));
    p.end();
    return out;
}

RoundedImageProvider::RoundedImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading) {}

QImage RoundedImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    bool ok = false;
    const qreal radius = slash < 0 ? 0 : id.left(slash).toDouble(&ok);
    const QUrl url(QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8()));
    QImage picture;
    // Local pictures only: the network is the media cache's business.
    if (ok && url.isLocalFile())
        picture.load(url.toLocalFile());
    else if (ok && url.scheme() == QLatin1String("qrc"))
        picture.load(QLatin1Char(':') + url.path());
    QImage image = roundedCover(picture, requestedSize, radius);
    if (size) *size = image.size();
    return image;  // a null image: the Image reports an error
}

QString KivoPictures::rounded(const QUrl& source, qreal radius) {
    if (source.isEmpty()) return {};
    return QStringLiteral("image://%1/%2/%3")
        .arg(QLatin1String(kRoundedProviderId), QString::number(radius),
             QString::fromLatin1(QUrl::toPercentEncoding(source.toString(QUrl::FullyEncoded))));
}

}  // namespace kivo::components

#include "tour/image_check.h"

#include <QHash>
#include <QImage>

#include <algorithm>

namespace kivo::tour {

bool looksBlank(const QImage& image) {
    if (image.isNull() || image.width() < 16 || image.height() < 16) return true;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) ++counts[line[x]];
    }
    qint64 top = 0;
    for (auto c : counts) top = std::max(top, c);
    const qint64 all = qint64(img.width()) * img.height();
    return counts.size() < 2 || double(all - top) / double(all) < 0.0005;
}

}  // namespace kivo::tour

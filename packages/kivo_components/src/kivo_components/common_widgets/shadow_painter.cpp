#include "kivo_components/common_widgets/shadow_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

namespace kivo::components {

namespace {

// One box-blur pass over an 8-bit alpha plane, horizontally (stride 1) or vertically.
void boxBlur(std::vector<float>& src, std::vector<float>& dst, int w, int h, int r, bool horizontal) {
    const int n = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    const float scale = 1.0f / static_cast<float>(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> float& {
            const int x = horizontal ? i : line;
            const int y = horizontal ? line : i;
            return src[static_cast<std::size_t>(y * w + x)];
        };
        auto out = [&](int i) -> float& {
            const int x = horizontal ? i : line;
            const int y = horizontal ? line : i;
            return dst[static_cast<std::size_t>(y * w + x)];
        };
        float acc = 0;
        for (int i = -r; i <= r; ++i) acc += (i >= 0 && i < n) ? at(i) : 0.0f;
        for (int i = 0; i < n; ++i) {
            out(i) = acc * scale;
            const int add = i + r + 1, drop = i - r;
            acc += (add < n ? at(add) : 0.0f) - (drop >= 0 ? at(drop) : 0.0f);
        }
    }
    std::swap(src, dst);
}

// Widths of three boxes whose succession approximates a Gaussian of sigma.
std::vector<int> boxRadii(double sigma) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - 3 * wl * wl - 12 * wl - 9) / (-4.0 * wl - 4);
    const int m = static_cast<int>(std::lround(mIdeal));
    std::vector<int> radii;
    for (int i = 0; i < 3; ++i) radii.push_back(((i < m ? wl : wu) - 1) / 2);
    return radii;
}

// Shadows of equal shapes are equal: a list's cards share one blur instead of each making
// its own (the blur dominates the first frame of a list). paint() runs on the render thread
// of each window, hence the lock; QImage copies are shared, not copied.
QImage sharedShadow(const QString& key, const std::function<QImage()>& render) {
    static std::mutex mutex;
    static std::list<std::pair<QString, QImage>> recent;  // most recently used first
    constexpr std::size_t kKept = 48;
    {
        std::lock_guard lock(mutex);
        for (auto it = recent.begin(); it != recent.end(); ++it)
            if (it->first == key) {
                recent.splice(recent.begin(), recent, it);
                return it->second;
            }
    }
    QImage image = render();
    std::lock_guard lock(mutex);
    recent.emplace_front(key, image);
    if (recent.size() > kKept) recent.pop_back();
    return image;
}

}  // namespace

double blurSigma(double blurRadius) { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0; }

double shadowMargin(double blurRadius, double spread, double dx, double dy) {
    return std::ceil(3 * blurSigma(blurRadius) + std::max(0.0, spread) +
                     std::max(std::abs(dx), std::abs(dy))) + 1;
}

QImage renderShadow(QSize imageSize, QRectF shape, double cornerRadius, double blurRadius,
                    const QColor& color) {
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (imageSize.isEmpty() || color.alpha() == 0 || shape.isEmpty()) return image;
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const double r = std::min({cornerRadius, shape.width() / 2, shape.height() / 2});
        p.drawRoundedRect(shape, r, r);
    }
    const double sigma = blurSigma(blurRadius);
    if (sigma > 0.5) {
        const int w = image.width(), h = image.height();
        std::vector<float> a(static_cast<std::size_t>(w * h)), tmp(a.size());
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) a[static_cast<std::size_t>(y * w + x)] = static_cast<float>(qAlpha(line[x]));
        }
        for (int r : boxRadii(sigma)) {
            if (r <= 0) continue;
            boxBlur(a, tmp, w, h, r, true);
            boxBlur(a, tmp, w, h, r, false);
        }
        for (int y = 0; y < h; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int v = std::clamp(static_cast<int>(std::lround(a[static_cast<std::size_t>(y * w + x)])), 0, 255);
                line[x] = qRgba(0, 0, 0, v);
            }
        }
    }
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

KivoShadowPainter::KivoShadowPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &KivoShadowPainter::paramsChanged, this, [this] { update(); });
}

void KivoShadowPainter::paint(QPainter* painter) {
    const QSize size(static_cast<int>(std::ceil(width())), static_cast<int>(std::ceil(height())));
    const QRectF shape = QRectF(margin_ + dx_ - spread_, margin_ + dy_ - spread_,
                                width() - 2 * margin_ + 2 * spread_, height() - 2 * margin_ + 2 * spread_);
    const QString key = QStringLiteral("%1x%2|%3,%4,%5,%6|%7|%8|%9")
                            .arg(size.width()).arg(size.height())
                            .arg(shape.x()).arg(shape.y()).arg(shape.width()).arg(shape.height())
                            .arg(radius_ + spread_).arg(blur_).arg(color_.rgba());
    if (key != cacheKey_) {
        const double cornerRadius = radius_ + spread_;
        const double blur = blur_;
        const QColor color = color_;
        cache_ = sharedShadow(key, [&] { return renderShadow(size, shape, cornerRadius, blur, color); });
        cacheKey_ = key;
    }
    painter->drawImage(QPointF(0, 0), cache_);
}

}  // namespace kivo::components

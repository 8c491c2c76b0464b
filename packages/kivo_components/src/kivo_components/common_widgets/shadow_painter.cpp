#include "kivo_components/common_widgets/shadow_painter.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <map>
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

KivoShadowPainter::KivoShadowPainter(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    connect(this, &KivoShadowPainter::paramsChanged, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

namespace {

// One axis of the nine slices: the item's extent, the shape's start and end in it, and how
// much of each end the shadow needs as drawn (corner and blur); the rest is one stretched line.
struct Axis {
    int size = 0;      // the item, px
    int head = 0;      // drawn as is from the start
    int tail = 0;      // drawn as is up to the end
    bool stretched() const { return size > head + tail + 1; }
    int imageSize() const { return stretched() ? head + tail + 1 : size; }
};

Axis axisOf(double size, double shapeStart, double shapeEnd, double reach) {
    Axis a;
    a.size = static_cast<int>(std::ceil(size));
    a.head = static_cast<int>(std::ceil(shapeStart + reach));
    a.tail = static_cast<int>(std::ceil(size - shapeEnd + reach));
    return a;
}

// The textures of equal shadows are shared too: a list's cards upload one texture per
// window. A shadow node holds its texture and lets go of it when the scene graph drops the
// node (on the render thread that made it).
class SharedShadowTextures {
public:
    static QSGTexture* acquire(QQuickWindow* window, const QString& key, const std::function<QImage()>& image) {
        std::lock_guard lock(mutex());
        auto& entry = map()[{window, key}];
        if (!entry.texture) entry.texture = window->createTextureFromImage(image());
        ++entry.users;
        return entry.texture;
    }
    static void release(QQuickWindow* window, const QString& key) {
        std::lock_guard lock(mutex());
        const auto it = map().find({window, key});
        if (it == map().end() || --it->second.users > 0) return;
        delete it->second.texture;
        map().erase(it);
    }

private:
    struct Entry {
        QSGTexture* texture = nullptr;
        int users = 0;
    };
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::map<std::pair<QQuickWindow*, QString>, Entry>& map() {
        static std::map<std::pair<QQuickWindow*, QString>, Entry> m;
        return m;
    }
};

class ShadowNode : public QSGNode {
public:
    ~ShadowNode() override { setTexture(nullptr, {}); }
    void setTexture(QQuickWindow* window, const QString& key) {
        if (window_) SharedShadowTextures::release(window_, key_);
        window_ = window;
        key_ = key;
    }
    const QString& key() const { return key_; }

private:
    QQuickWindow* window_ = nullptr;
    QString key_;
};

}  // namespace

QSGNode* KivoShadowPainter::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    QQuickWindow* w = window();
    if (!w || width() < 1 || height() < 1 || color_.alpha() == 0) {
        delete old;
        return nullptr;
    }
    const QRectF shape(margin_ + dx_ - spread_, margin_ + dy_ - spread_, width() - 2 * margin_ + 2 * spread_,
                       height() - 2 * margin_ + 2 * spread_);
    const double cornerRadius = std::max(0.0, radius_ + spread_);
    // Beyond a corner and three sigmas of blur from it, a side is the same all along.
    const double reach = std::min(cornerRadius, std::min(shape.width(), shape.height()) / 2) +
                         3 * blurSigma(blur_) + 2;
    const Axis ax = axisOf(width(), shape.left(), shape.right(), reach);
    const Axis ay = axisOf(height(), shape.top(), shape.bottom(), reach);
    const QSize small(ax.imageSize(), ay.imageSize());
    const QRectF smallShape(shape.left(), shape.top(), shape.width() - (ax.size - small.width()),
                            shape.height() - (ay.size - small.height()));
    const qreal dpr = w->effectiveDevicePixelRatio();
    const QString key = QStringLiteral("%1x%2|%3,%4,%5,%6|%7|%8|%9|%10|%11%12")
                            .arg(small.width()).arg(small.height())
                            .arg(smallShape.x()).arg(smallShape.y()).arg(smallShape.width()).arg(smallShape.height())
                            .arg(cornerRadius).arg(blur_).arg(color_.rgba()).arg(dpr)
                            .arg(int(ax.stretched())).arg(int(ay.stretched()));

    auto* root = old ? static_cast<ShadowNode*>(old) : new ShadowNode;
    if (key != root->key() || root->childCount() == 0) {
        const QSize pixels(static_cast<int>(std::ceil(small.width() * dpr)), static_cast<int>(std::ceil(small.height() * dpr)));
        const QRectF pixelShape(smallShape.x() * dpr, smallShape.y() * dpr, smallShape.width() * dpr,
                                smallShape.height() * dpr);
        const double blur = blur_ * dpr, radius = cornerRadius * dpr;
        const QColor color = color_;
        while (QSGNode* child = root->firstChild()) delete child;
        QSGTexture* texture = SharedShadowTextures::acquire(w, key, [&] {
            return sharedShadow(key, [&] { return renderShadow(pixels, pixelShape, radius, blur, color); });
        });
        root->setTexture(w, key);
        // Nine slices (or fewer): the ends as drawn, the middle line stretched.
        auto spans = [](const Axis& a) {
            std::vector<std::pair<int, int>> out;  // (start in the image, length in the image)
            if (!a.stretched()) return out = {{0, a.size}}, out;
            return out = {{0, a.head}, {a.head, 1}, {a.head + 1, a.tail}}, out;
        };
        const auto xs = spans(ax), ys = spans(ay);
        for (const auto& [sy, sh] : ys)
            for (const auto& [sx, sw] : xs) {
                if (sw <= 0 || sh <= 0) continue;
                QSGImageNode* node = w->createImageNode();
                node->setTexture(texture);
                node->setOwnsTexture(false);
                node->setFiltering(QSGTexture::Linear);
                node->setSourceRect(QRectF(sx * dpr, sy * dpr, sw * dpr, sh * dpr));
                root->appendChildNode(node);
            }
    }
    // Where each slice goes (the item may have grown without changing the texture).
    auto places = [](const Axis& a) {
        std::vector<std::pair<double, double>> out;
        if (!a.stretched()) return out = {{0.0, double(a.size)}}, out;
        return out = {{0.0, double(a.head)}, {double(a.head), double(a.size - a.head - a.tail)},
                      {double(a.size - a.tail), double(a.tail)}}, out;
    };
    const auto px = places(ax), py = places(ay);
    QSGNode* child = root->firstChild();
    for (const auto& [y, h] : py)
        for (const auto& [x, wdt] : px) {
            if (!child) break;
            if (wdt <= 0 || h <= 0) continue;
            static_cast<QSGImageNode*>(child)->setRect(QRectF(x, y, wdt, h));
            child = child->nextSibling();
        }
    return root;
}

}  // namespace kivo::components

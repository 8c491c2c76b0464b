#include "kivo_components/common_widgets/ripple_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kivo::components {

KivoRipplePainter::KivoRipplePainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &KivoRipplePainter::paramsChanged, this, [this] { update(); });
}

void KivoRipplePainter::paint(QPainter* painter) {
    if (rippleRadius_ <= 0 && highlight_ <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    const qreal r = std::min({radius_, width() / 2, height() / 2});
    clip.addRoundedRect(QRectF(0, 0, width(), height()), r, r);
    painter->setClipPath(clip);
    painter->setPen(Qt::NoPen);
    if (highlight_ > 0) {
        QColor c = color_;
        c.setAlphaF(color_.alphaF() * std::clamp(highlight_, 0.0, 1.0));
        painter->fillPath(clip, c);
    }
    if (rippleRadius_ > 0) {
        painter->setBrush(color_);
        painter->drawEllipse(QPointF(cx_, cy_), rippleRadius_, rippleRadius_);
    }
}

}  // namespace kivo::components

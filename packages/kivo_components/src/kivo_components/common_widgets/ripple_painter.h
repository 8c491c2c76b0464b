#pragma once
// The touch ripple of tappable surfaces: a translucent disc growing from the touch point,
// clipped to the surface's rounded shape. Tappable.qml animates it.

#include <QColor>
#include <QQuickPaintedItem>

namespace kivo::components {

class KivoRipplePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY paramsChanged)
    Q_PROPERTY(qreal cornerRadius MEMBER radius_ NOTIFY paramsChanged)
    Q_PROPERTY(qreal centerX MEMBER cx_ NOTIFY paramsChanged)
    Q_PROPERTY(qreal centerY MEMBER cy_ NOTIFY paramsChanged)
    Q_PROPERTY(qreal rippleRadius MEMBER rippleRadius_ NOTIFY paramsChanged)
    // Opacity of the whole-surface highlight under the disc (0 to 1 of color's alpha).
    Q_PROPERTY(qreal highlight MEMBER highlight_ NOTIFY paramsChanged)

public:
    explicit KivoRipplePainter(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

signals:
    void paramsChanged();

private:
    QColor color_{0, 0, 0, 0x1F};
    qreal radius_ = 0, cx_ = 0, cy_ = 0, rippleRadius_ = 0, highlight_ = 0;
};

}  // namespace kivo::components

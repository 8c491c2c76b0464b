#pragma once
// A soft drop shadow under a rounded rectangle: the shape blurred with a Gaussian of the
// shadow's blur radius, then painted in the shadow colour. The item is larger than the shape
// by `margin` on every side so that the blur has room; KivoShadow.qml places it.
// Along a side, away from the corners, the blurred shape is the same in every row (column):
// the item draws a shadow only as large as its corners need and stretches its middle row and
// column, so a tall card (a panel of 10,000 answers) costs what a small one does.

#include <QColor>
#include <QImage>
#include <QQuickItem>

namespace kivo::components {

// Blur radius as a Gaussian sigma (the usual convention for box shadows).
double blurSigma(double blurRadius);
// Room needed around the shape for a blur radius, a spread and an offset.
double shadowMargin(double blurRadius, double spread, double dx, double dy);
// The shadow image of a shape of shapeSize with corner radius, blurred, in color.
QImage renderShadow(QSize imageSize, QRectF shape, double cornerRadius, double blurRadius,
                    const QColor& color);

class KivoShadowPainter : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY paramsChanged)
    Q_PROPERTY(qreal blurRadius MEMBER blur_ NOTIFY paramsChanged)
    Q_PROPERTY(qreal spread MEMBER spread_ NOTIFY paramsChanged)
    Q_PROPERTY(qreal offsetX MEMBER dx_ NOTIFY paramsChanged)
    Q_PROPERTY(qreal offsetY MEMBER dy_ NOTIFY paramsChanged)
    Q_PROPERTY(qreal cornerRadius MEMBER radius_ NOTIFY paramsChanged)
    Q_PROPERTY(qreal margin MEMBER margin_ NOTIFY paramsChanged)

public:
    explicit KivoShadowPainter(QQuickItem* parent = nullptr);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

signals:
    void paramsChanged();

private:
    QColor color_{0x29, 0, 0, 0};
    qreal blur_ = 6, spread_ = 0, dx_ = 0, dy_ = 0, radius_ = 0, margin_ = 0;
};

}  // namespace kivo::components

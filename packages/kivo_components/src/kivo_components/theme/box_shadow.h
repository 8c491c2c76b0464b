#pragma once
// A drop shadow as QML hands it to KivoShadow: KivoTheme.shadow(color, dx, dy, blur, spread)
// makes one, KivoTheme.noShadow is none (an invalid colour).

#include <QColor>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

struct BoxShadow {
    Q_GADGET
    QML_VALUE_TYPE(boxShadow)
    Q_PROPERTY(bool shown READ shown)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(qreal dx MEMBER dx)
    Q_PROPERTY(qreal dy MEMBER dy)
    Q_PROPERTY(qreal blur MEMBER blur)
    Q_PROPERTY(qreal spread MEMBER spread)

public:
    QColor color{};  // invalid: no shadow
    qreal dx = 0;
    qreal dy = 0;
    qreal blur = 0;
    qreal spread = 0;
    bool shown() const { return color.isValid(); }
    bool operator==(const BoxShadow&) const = default;
};

}  // namespace kivo::components

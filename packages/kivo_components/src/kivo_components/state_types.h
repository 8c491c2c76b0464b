#pragma once
// The state package's QML types, registered in the Kivo module so that screens (and qmllint)
// know them: the base of every screen model (and of those over one id), AsyncDisplay, the container.

#include "state/qml_screen.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kivo::components::state_types {

struct ScreenModelType {
    Q_GADGET
    QML_FOREIGN(kivo::state::ScreenModel)
    QML_ANONYMOUS
};

struct IdScreenModelType {
    Q_GADGET
    QML_FOREIGN(kivo::state::IdScreenModel)
    QML_ANONYMOUS
};

struct ContainerType {
    Q_GADGET
    QML_FOREIGN(kivo::state::Container)
    QML_ANONYMOUS
};

namespace AsyncDisplayType {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(kivo::state::AsyncDisplay)
QML_NAMED_ELEMENT(AsyncDisplay)
}  // namespace AsyncDisplayType

}  // namespace kivo::components::state_types

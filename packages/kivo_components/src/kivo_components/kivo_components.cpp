#include "kivo_components/kivo_components.h"

#include <QQmlEngine>

namespace kivo::components {

void prepareEngine(QQmlEngine& engine) { engine.addImportPath(QStringLiteral("qrc:/")); }

}  // namespace kivo::components

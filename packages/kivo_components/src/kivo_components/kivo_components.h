#pragma once
// Entry points of the package's QML modules for executables that link them statically.

#include <QString>
#include <QtQml/qqmlextensionplugin.h>

// The static plugins of the common QML module "Kivo" and of every feature area's module
// (packages/kivo_components/CMakeLists.txt; link kivo_components_qml): an executable that
// loads the screens writes this once, at namespace scope in one of its files.
#define KIVO_IMPORT_QML_MODULES                                                                   \
    Q_IMPORT_QML_PLUGIN(KivoPlugin)                                                               \
    Q_IMPORT_QML_PLUGIN(Kivo_AssessmentsPlugin)                                                   \
    Q_IMPORT_QML_PLUGIN(Kivo_PrescriptionsPlugin)                                                 \
    Q_IMPORT_QML_PLUGIN(Kivo_ReliefPlugin)                                                        \
    Q_IMPORT_QML_PLUGIN(Kivo_WorkoutPlugin)                                                       \
    Q_IMPORT_QML_PLUGIN(Kivo_HealthScorePlugin)                                                   \
    Q_IMPORT_QML_PLUGIN(Kivo_HubsPlugin)

class QQmlEngine;

namespace kivo::components {

// Makes an engine ready for the Kivo QML: the import path of the statically linked "Kivo"
// module, the "kivoicon" image provider (image://kivoicon/<asset>?color=AARRGGBB) and the
// "kivorounded" one, and loads the package fonts (once per process).
void prepareEngine(QQmlEngine& engine);

// The same with only the fonts a first frame at the default text theme needs (the upright
// regular faces); the caller registers the rest (loadFonts) before anything else is drawn.
void prepareEngineForFirstFrame(QQmlEngine& engine);

}  // namespace kivo::components

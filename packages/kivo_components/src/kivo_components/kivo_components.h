#pragma once
// Entry points of the "Kivo" QML module for executables that link it statically.

#include <QString>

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

#pragma once
// Entry points of the "Kivo" QML module for executables that link it statically.

#include <QString>

class QQmlEngine;

namespace kivo::components {

// Adds the import path under which the statically linked "Kivo" module is found, the
// "kivoicon" image provider (image://kivoicon/<asset>?color=AARRGGBB) and loads the
// package fonts (once per process).
void prepareEngine(QQmlEngine& engine);

}  // namespace kivo::components

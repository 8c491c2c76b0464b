#pragma once
// Entry points of the "Kivo" QML module for executables that link it statically.

class QQmlEngine;

namespace kivo::components {

// Adds the import path under which the statically linked "Kivo" module is found.
void prepareEngine(QQmlEngine& engine);

}  // namespace kivo::components

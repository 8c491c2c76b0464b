#pragma once

class QQmlApplicationEngine;

namespace kivo::module {

// Loads the module's window into the engine.
void loadModule(QQmlApplicationEngine& engine);

}  // namespace kivo::module

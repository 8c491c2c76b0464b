#pragma once

namespace kivo::module {

// Loads every QML file of the module and builds every screen once (with a container whose
// channel goes nowhere). Returns 0 when no QML error or warning was reported, 1 otherwise;
// each problem is printed on standard error.
int runSelfTest();

}  // namespace kivo::module

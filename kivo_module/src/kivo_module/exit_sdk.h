#pragma once

namespace kivo::state {
class Container;
}

namespace kivo::module {

// Closes the module: sends the usage report to the host ("receiveResult", not awaited), then
// asks the platform to close the module's screen. Failures of either are swallowed.
void exitSDK(state::Container& container);

}  // namespace kivo::module

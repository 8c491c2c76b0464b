#pragma once
// The module's navigation and its way out, as holders of the module's container (never a
// global: two modules in one process each have their own).
//
//   navigatorProvider    the navigator of the moment. MyApp puts a new one in place whenever
//                        the starting page changes; tests override it with their own
//                        (navigatorProvider.overrideWithValue(&nav)). Holders read it when
//                        they navigate and never keep it.
//   closeModuleProvider  how the module closes (exitSDK); the spine overrides it, tests count.
//
//   if (auto* nav = navigatorOf(ref)) nav->push(assessmentRoute(id));
//   closeModule(ref);

#include "platform/navigation/navigator.h"

#include "state/container.h"
#include "state/navigator_holder.h"

#include <QPointer>

#include <functional>

namespace kivo::components {

// The navigator holder lives beside the screen base, which asks it whether a screen may act.
using state::ModuleNavigator;
using state::navigatorProvider;
using state::routeIdOf;

// Closes the module: sends the usage report and asks the platform to close (exitSDK).
struct CloseModule {
    std::function<void()> run;
    void operator()() const {
        if (run) run();
    }
};

inline const state::Provider<CloseModule> closeModuleProvider{
    "closeModuleProvider", [](state::Ref&) { return CloseModule{}; }, {.keepAlive = true}};

// The current navigator, or null (no module navigator yet, or the container has gone).
platform::Navigator* navigatorOf(const state::Ref& ref);
platform::Navigator* navigatorOf(state::Container& container);

// Runs the module's close routine; nothing once the container has gone.
void closeModule(const state::Ref& ref);

}  // namespace kivo::components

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

#include <QPointer>

#include <functional>

namespace kivo::components {

class ModuleNavigator : public state::Notifier<QPointer<platform::Navigator>> {
public:
    QPointer<platform::Navigator> build() { return {}; }
    void set(platform::Navigator* navigator) { setState(navigator); }
};

inline const state::NotifierProvider<ModuleNavigator> navigatorProvider{"navigatorProvider",
                                                                        {.keepAlive = true}};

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

// The route whose view holds `object`: NavigatorView gives each route's slot `kivoRouteId`,
// found here up the item (or object) parents; 0 outside a navigator view. A test without a
// window sets the property on the object itself.
quint64 routeIdOf(const QObject* object);

// Whether a tap or timer of the screen holding `screen` may act now: its route is on top
// and has entered (Navigator::acceptsActionFrom). A covered page, a page that has left or
// one still being pushed does nothing, and counts nothing.
bool screenMayAct(const QObject* screen, state::Container* container);

}  // namespace kivo::components

#pragma once
// The module's navigator as a holder of its container (never a global: two modules in one
// process each have their own), and the route a screen belongs to. Screen models decide
// whether they may act from both (ScreenModel::mayAct).
//
//   navigatorProvider    the navigator of the moment. The module puts a new one in place
//                        whenever its starting page changes; tests override it with their own
//                        (navigatorProvider.overrideWithValue(&nav)). Holders read it when
//                        they navigate and never keep it.

#include "platform/navigation/navigator.h"

#include "state/container.h"

#include <QPointer>

namespace kivo::state {

class ModuleNavigator : public Notifier<QPointer<platform::Navigator>> {
public:
    QPointer<platform::Navigator> build() { return {}; }
    void set(platform::Navigator* navigator) { setState(navigator); }
};

inline const NotifierProvider<ModuleNavigator> navigatorProvider{"navigatorProvider", {.keepAlive = true}};

// The route whose view holds `object`: the navigator's view gives each route's slot
// `kivoRouteId`, found here up the visual (or object) parents; 0 outside a navigator view. A
// test without a window sets the property on the object itself.
quint64 routeIdOf(const QObject* object);

}  // namespace kivo::state

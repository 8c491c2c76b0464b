#include "kivo_components/routing/navigation_holders.h"

#include <QQuickItem>

namespace kivo::components {

platform::Navigator* navigatorOf(const state::Ref& ref) {
    try {
        return ref.read(navigatorProvider).data();
    } catch (const state::DisposedError&) {
        return nullptr;
    }
}

platform::Navigator* navigatorOf(state::Container& container) {
    return container.read(navigatorProvider).data();
}

void closeModule(const state::Ref& ref) {
    CloseModule close;
    try {
        close = ref.read(closeModuleProvider);
    } catch (const state::DisposedError&) {
        return;
    }
    close();
}

quint64 routeIdOf(const QObject* object) {
    static const char* const kProperty = "kivoRouteId";
    while (object) {
        const QVariant id = object->property(kProperty);
        if (id.isValid()) return id.toULongLong();
        const auto* item = qobject_cast<const QQuickItem*>(object);
        const QObject* up = item ? item->parentItem() : nullptr;
        object = up ? up : object->parent();
    }
    return 0;
}

bool screenMayAct(const QObject* screen, state::Container* container) {
    if (!container) return false;
    platform::Navigator* nav = navigatorOf(*container);
    return !nav || nav->acceptsActionFrom(routeIdOf(screen));
}

}  // namespace kivo::components

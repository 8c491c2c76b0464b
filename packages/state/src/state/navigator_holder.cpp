#include "state/navigator_holder.h"

#include <QVariant>

namespace kivo::state {

quint64 routeIdOf(const QObject* object) {
    static const char* const kProperty = "kivoRouteId";
    while (object) {
        const QVariant id = object->property(kProperty);
        if (id.isValid()) return id.toULongLong();
        // An item's visual parent is its "parent" property; other objects have none.
        const QObject* up = object->property("parent").value<QObject*>();
        object = up ? up : object->parent();
    }
    return 0;
}

}  // namespace kivo::state

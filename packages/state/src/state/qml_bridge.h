#pragma once
// How QML objects find their state container and their screen models: a QML context (and
// every item created in it) gets its container or scope through the context property
// "stateContainer"; screen models (state/qml_screen.h) put themselves in the context that
// created them, so delegates below reach them as attached objects.
//
//   kivo::state::setContextContainer(engine.rootContext(), &container);
//   kivo::state::setContextContainer(childContext, container.createChild(overrides));  // a scope

#include "state/container.h"

#include <QObject>

class QQmlContext;

namespace kivo::state {

// The context property through which QML elements find their container.
inline constexpr const char* kContainerContextProperty = "stateContainer";

// Gives a QML context (and the items created in it) its container or scope.
void setContextContainer(QQmlContext* context, Container* container);

// The container of a QML object: the nearest "stateContainer" up its context chain; null for
// an object that QML did not create or whose contexts have none.
Container* contextContainer(const QObject* object);

// Screen models (and the small models of controls) put themselves in the QML context that
// created them, so that delegates and inline components below it, which cannot use the ids
// of their file without a qmllint warning, reach them as an attached object:
//   AssessmentsPageModel.open(index)    // static M* qmlAttachedProperties(QObject* o)
//                                       //     { return nearestInContext<M>(o); }
void addToContext(QObject* model);
// The object of type M nearest up `object`'s context chain, or null.
QObject* nearestInContext(const QObject* object, const QMetaObject& type);
template <class M>
M* nearestInContext(const QObject* object) {
    return static_cast<M*>(nearestInContext(object, M::staticMetaObject));
}

}  // namespace kivo::state


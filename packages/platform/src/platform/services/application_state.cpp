/*
 * Builds an ApplicationState that starts from the GUI application's current state and follows its
 * later changes through setState().
 */
#include "platform/services/application_state.h"

#include <QGuiApplication>

namespace kivo::platform {

std::shared_ptr<ApplicationState> followApplicationState() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto state = std::make_shared<ApplicationState>(app ? QGuiApplication::applicationState() : Qt::ApplicationActive);
    // The state object is also the connection's context, so Qt disconnects when it is destroyed
    // and the captured raw pointer is not used afterwards.
    if (app)
        QObject::connect(app, &QGuiApplication::applicationStateChanged, state.get(),
                         [s = state.get()](Qt::ApplicationState next) { s->setState(next); });
    return state;
}

}  // namespace kivo::platform

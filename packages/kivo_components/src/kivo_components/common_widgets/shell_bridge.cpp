#include "kivo_components/common_widgets/shell_bridge.h"

#include <QMetaObject>

namespace kivo::components {

ShellBridge::ShellBridge() = default;

ShellBridge* ShellBridge::instance() {
    static ShellBridge* shell = new ShellBridge;
    return shell;
}

ShellBridge* ShellBridge::create(QQmlEngine*, QJSEngine* js) {
    ShellBridge* shell = instance();
    js->setObjectOwnership(shell, QJSEngine::CppOwnership);
    return shell;
}

void ShellBridge::setNavigator(QObject* navigator) {
    if (navigator_ == navigator) return;
    navigator_ = navigator;
    emit navigatorChanged();
}

bool ShellBridge::canPop() const {
    if (!navigator_) return false;
    bool result = false;
    QMetaObject::invokeMethod(navigator_.data(), "canPop", Qt::DirectConnection,
                              Q_RETURN_ARG(bool, result));
    return result;
}

void ShellBridge::goBack() {
    emit backRequested();
    if (navigator_) QMetaObject::invokeMethod(navigator_.data(), "pop", Qt::DirectConnection);
}

void ShellBridge::closeModule() {
    emit closeRequested();
    if (closeHandler_) closeHandler_();
}

void ShellBridge::goBackOrClose() {
    if (canPop())
        goBack();
    else
        closeModule();
}

}  // namespace kivo::components

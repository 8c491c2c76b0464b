#include "kivo_components/routing/module_navigation.h"

#include "kivo_components/common_widgets/shell_bridge.h"
#include "kivo_components/routing/routes.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <QCoro/QCoroTask>

namespace kivo::components {

namespace {

// Waits for a pushed route's result and hands it to QML, unless the engine went first.
QCoro::Task<> deliverResult(QCoro::Task<QVariant> pushed, QPointer<QJSEngine> engine,
                            QJSValue callback) {
    QVariant result = co_await std::move(pushed);
    if (!engine || !callback.isCallable()) co_return;
    callback.call({engine->toScriptValue(result)});
}

}  // namespace

ModuleNavigation::ModuleNavigation(QObject* parent) : QObject(parent) {}

ModuleNavigation& ModuleNavigation::instance() {
    static ModuleNavigation* nav = new ModuleNavigation();
    return *nav;
}

ModuleNavigation* ModuleNavigation::create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void ModuleNavigation::setNavigator(platform::Navigator* navigator) {
    if (navigator_ == navigator) return;
    disconnect(stackConnection_);
    navigator_ = navigator;
    if (navigator_)
        stackConnection_ = connect(navigator_, &platform::Navigator::routesChanged, this,
                                   &ModuleNavigation::stackChanged);
    ShellBridge::instance()->setNavigator(navigator_);
    emit navigatorChanged();
    emit stackChanged();
}

bool ModuleNavigation::canPop() const { return navigator_ && navigator_->canPop(); }

QStringList ModuleNavigation::routeNames() const {
    return navigator_ ? navigator_->routeNames() : QStringList();
}

bool ModuleNavigation::push(const QString& name, const QVariantMap& arguments,
                            const QJSValue& onResult) {
    if (!navigator_) return false;
    auto route = makeRoute(name, arguments);
    if (!route) {
        qWarning("KivoNav.push: unknown route \"%s\"", qPrintable(name));
        return false;
    }
    auto task = navigator_->push(*route);
    if (onResult.isCallable()) {
        deliverResult(std::move(task), QPointer<QJSEngine>(qjsEngine(this)), onResult);
    }
    return true;
}

bool ModuleNavigation::replace(const QString& name, const QVariantMap& arguments) {
    if (!navigator_) return false;
    auto route = makeRoute(name, arguments);
    if (!route) return false;
    navigator_->replace(*route);
    return true;
}

bool ModuleNavigation::pop(const QVariant& result) {
    return navigator_ && navigator_->pop(result);
}

void ModuleNavigation::popUntil(const QString& name) {
    if (navigator_) navigator_->popUntil(name);
}

}  // namespace kivo::components

#pragma once
// What screens use to move around: the current navigator (the spine replaces it when the
// starting page changes), pushes by route name, pops. Setting the navigator here also hands it
// to KivoShell, whose back and close rules the shared controls use.

#include "platform/navigation/navigator.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>


class QQmlEngine;
class QJSEngine;

namespace kivo::components {

class ModuleNavigation : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(KivoNav)
    QML_SINGLETON
    Q_PROPERTY(kivo::platform::Navigator* navigator READ navigator NOTIFY navigatorChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY stackChanged)
    Q_PROPERTY(QStringList routeNames READ routeNames NOTIFY stackChanged)
public:
    static ModuleNavigation& instance();
    static ModuleNavigation* create(QQmlEngine*, QJSEngine*);

    platform::Navigator* navigator() const { return navigator_; }
    void setNavigator(platform::Navigator* navigator);

    bool canPop() const;
    QStringList routeNames() const;

    // Pushes the route named `name`; `onResult(value)` runs when it is popped.
    Q_INVOKABLE bool push(const QString& name, const QVariantMap& arguments = {},
                          const QJSValue& onResult = QJSValue());
    Q_INVOKABLE bool replace(const QString& name, const QVariantMap& arguments = {});
    Q_INVOKABLE bool pop(const QVariant& result = QVariant());
    Q_INVOKABLE void popUntil(const QString& name);

signals:
    void navigatorChanged();
    void stackChanged();

private:
    explicit ModuleNavigation(QObject* parent = nullptr);
    QPointer<platform::Navigator> navigator_;
    QMetaObject::Connection stackConnection_;
};

}  // namespace kivo::components

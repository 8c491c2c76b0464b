#pragma once
// KivoShell: how the shared back and close controls reach the module's navigator and its
// close routine. The spine sets both once:
//   ShellBridge::instance()->setNavigator(navigator);   // any QObject with invokable
//                                                        // bool canPop() and void pop()
//   ShellBridge::instance()->setCloseHandler([&] { exitSDK(); });
// Without a navigator canPop() is false; without a close handler closeModule() only emits
// closeRequested().

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>

namespace kivo::components {

class ShellBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(KivoShell)
    QML_SINGLETON
    Q_PROPERTY(QObject* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)

    // Not default-constructible, so that QML takes the shared instance from create().
    ShellBridge();

public:
    static ShellBridge* instance();
    static ShellBridge* create(QQmlEngine*, QJSEngine* js);

    QObject* navigator() const { return navigator_; }
    void setNavigator(QObject* navigator);
    void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

    // Whether the navigator has a page to go back to (asked when a back control is built).
    Q_INVOKABLE bool canPop() const;
    // Returns to the previous page.
    Q_INVOKABLE void goBack();
    // Closes the module (exitSDK).
    Q_INVOKABLE void closeModule();
    // Decided now, for controls that are not built once per page: back when there is a page
    // below, else close.
    Q_INVOKABLE void goBackOrClose();

signals:
    void navigatorChanged();
    void backRequested();
    void closeRequested();

private:
    QPointer<QObject> navigator_;
    std::function<void()> closeHandler_;
};

}  // namespace kivo::components

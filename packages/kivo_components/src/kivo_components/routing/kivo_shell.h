#pragma once
// KivoShell: how the shared back and close controls reach their module's navigator and close
// routine, as KivoShell.<member> in QML. It is an attached object: each item finds the shell
// of its own module through its context's state container (kivoShellProvider, one per
// container), which reads navigatorProvider and closeModuleProvider when asked. QML without a
// module gets a shell of its engine's own that has no navigator and closes nothing.
//
//   KivoShell.canPop()          a page to go back to (asked when a back control is built)
//   KivoShell.goBack()          the previous page
//   KivoShell.closeModule()     exitSDK
//   KivoShell.goBackOrClose()   decided now: back when there is a page below, else close
//   KivoShell.goBackOrClose(b)  decided by the caller (a control decides once, when built)
//   KivoShell.navigator         the module's navigator (what NavigatorView draws)

#include "platform/navigation/navigator.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#ifndef Q_MOC_RUN
#include "state/container.h"
#endif

namespace kivo::state {
class Container;
}

namespace kivo::components {

class KivoShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("KivoShell is reached as KivoShell.<member>, the shell of the item's module")
    QML_ATTACHED(kivo::components::KivoShell)
    Q_PROPERTY(kivo::platform::Navigator* navigator READ navigator NOTIFY navigatorChanged)

public:
    // The shell of `container` (null: a shell without a module).
    explicit KivoShell(state::Container* container, QObject* parent = nullptr);
    ~KivoShell() override;

    static KivoShell* qmlAttachedProperties(QObject* object);

    platform::Navigator* navigator() const;

    Q_INVOKABLE bool canPop() const;
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void closeModule();
    Q_INVOKABLE void goBackOrClose();
    Q_INVOKABLE void goBackOrClose(bool back);

signals:
    void navigatorChanged();
    void backRequested();
    void closeRequested();

private:
    QPointer<state::Container> container_;
#ifndef Q_MOC_RUN
    state::Subscription navigatorWatch_;
#endif
};

#ifndef Q_MOC_RUN
KivoShell* makeKivoShell(state::Ref& ref);
inline const state::Provider<KivoShell*> kivoShellProvider{"kivoShellProvider", makeKivoShell,
                                                           {.keepAlive = true}};
#endif

}  // namespace kivo::components

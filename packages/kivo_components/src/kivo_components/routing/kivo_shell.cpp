#include "kivo_components/routing/kivo_shell.h"

#include "kivo_components/routing/navigation_holders.h"

#include "state/qml_bridge.h"

namespace kivo::components {

KivoShell::KivoShell(state::Container* container, QObject* parent)
    : QObject(parent), container_(container) {
    if (container_)
        navigatorWatch_ = container_->listen(
            navigatorProvider, [this](const auto&, const auto&) { emit navigatorChanged(); });
}

KivoShell::~KivoShell() = default;

KivoShell* KivoShell::qmlAttachedProperties(QObject* object) {
    KivoShell* shell = nullptr;
    if (auto* container = state::contextContainer(object)) {
        shell = container->read(kivoShellProvider);
    } else if (auto* engine = qmlEngine(object)) {
        static const QString name = QStringLiteral("kivoShellWithoutModule");
        shell = engine->findChild<KivoShell*>(name, Qt::FindDirectChildrenOnly);
        if (!shell) {
            shell = new KivoShell(nullptr, engine);
            shell->setObjectName(name);
        }
    }
    if (shell) QJSEngine::setObjectOwnership(shell, QJSEngine::CppOwnership);
    return shell;
}

KivoShell* makeKivoShell(state::Ref& ref) { return new KivoShell(ref.container(), ref.container()); }

platform::Navigator* KivoShell::navigator() const {
    return container_ ? navigatorOf(*container_) : nullptr;
}

bool KivoShell::canPop() const {
    auto* nav = navigator();
    return nav && nav->canPop();
}

void KivoShell::goBack() {
    emit backRequested();
    if (auto* nav = navigator()) nav->pop();
}

void KivoShell::closeModule() {
    emit closeRequested();
    if (container_) container_->read(closeModuleProvider)();
}

void KivoShell::goBackOrClose() { goBackOrClose(canPop()); }

void KivoShell::goBackOrClose(bool back) {
    if (back)
        goBack();
    else
        closeModule();
}

}  // namespace kivo::components

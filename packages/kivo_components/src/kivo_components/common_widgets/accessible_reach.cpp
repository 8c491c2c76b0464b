#include "kivo_components/common_widgets/accessible_reach.h"

#include <QQuickWindow>

namespace kivo::components {

AccessibleWindowState* AccessibleWindowState::of(QQuickWindow* window) {
    if (!window) return nullptr;
    static const QString name = QStringLiteral("kivoAccessibleWindowState");
    auto* state = window->findChild<AccessibleWindowState*>(name, Qt::FindDirectChildrenOnly);
    if (!state) {
        state = new AccessibleWindowState(window);
        state->setObjectName(name);
    }
    return state;
}

void AccessibleWindowState::setModal(QQuickItem* item, bool modal) {
    modals_.removeAll(nullptr);
    if (modal == modals_.contains(item)) return;
    if (modal) modals_.append(item);
    else modals_.removeAll(item);
    emit changed();
}

QQuickItem* AccessibleWindowState::topModal() const {
    for (auto it = modals_.crbegin(); it != modals_.crend(); ++it)
        if (*it) return *it;
    return nullptr;
}

KivoAccessible::KivoAccessible(QQuickItem* item) : QObject(item), item_(item) {
    connect(item, &QQuickItem::windowChanged, this, [this] { attachWindow(); });
    connect(item, &QQuickItem::parentChanged, this, [this] { update(); });
    attachWindow();
}

KivoAccessible::~KivoAccessible() {
    // A modal dialog or a covered route that goes leaves the rest of its window in reach.
    if (window_ && (modal_ || covered_)) {
        if (modal_) window_->setModal(item_, false);
        else window_->notify();
    }
}

KivoAccessible* KivoAccessible::qmlAttachedProperties(QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    return item ? new KivoAccessible(item) : nullptr;
}

void KivoAccessible::setModal(bool modal) {
    if (modal_ == modal) return;
    modal_ = modal;
    if (window_ && item_) window_->setModal(item_, modal);
    emit modalChanged();
}

void KivoAccessible::setCovered(bool covered) {
    if (covered_ == covered) return;
    covered_ = covered;
    emit coveredChanged();
    if (window_) window_->notify();
}

void KivoAccessible::attachWindow() {
    disconnect(windowWatch_);
    if (window_ && modal_ && item_) window_->setModal(item_, false);
    window_ = item_ ? AccessibleWindowState::of(item_->window()) : nullptr;
    if (window_) {
        if (modal_) window_->setModal(item_, true);
        windowWatch_ = connect(window_, &AccessibleWindowState::changed, this, [this] { update(); });
    }
    update();
}

void KivoAccessible::update() {
    bool hidden = false;
    QQuickItem* modal = window_ ? window_->topModal() : nullptr;
    bool insideModal = false;
    // Read along the parents now: items are put into place after their bindings first run.
    for (QQuickItem* p = item_; p; p = p->parentItem()) {
        if (p == modal) insideModal = true;
        if (auto* a = qobject_cast<KivoAccessible*>(qmlAttachedPropertiesObject<KivoAccessible>(p, false));
            a && a->covered_)
            hidden = true;
    }
    if (modal && !insideModal) hidden = true;
    if (hidden == hidden_) return;
    hidden_ = hidden;
    emit hiddenChanged();
}

}  // namespace kivo::components

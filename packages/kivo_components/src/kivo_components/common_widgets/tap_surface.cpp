#include "kivo_components/common_widgets/tap_surface.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>
#include <QQuickWindow>

namespace kivo::components {

namespace {

class TapSurfaceAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit TapSurfaceAccessible(TapSurface* item) : item_(item) {}

    bool isValid() const override { return item_ != nullptr; }
    QObject* object() const override { return item_; }
    QWindow* window() const override { return item_ ? item_->window() : nullptr; }

    QAccessibleInterface* parent() const override {
        if (!item_ || !item_->window()) return nullptr;
        // The nearest accessible item above, else the window (as Qt Quick's own elements do).
        for (QQuickItem* p = item_->parentItem(); p; p = p->parentItem()) {
            if (p == item_->window()->contentItem()) break;
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(p)) return iface;
        }
        return QAccessible::queryAccessibleInterface(item_->window());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!item_) return {};
        if (t == QAccessible::Name) return item_->accessibleName();
        if (t == QAccessible::Description) return item_->accessibleDescription();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!item_ || !item_->window()) return {};
        const QRectF scene = item_->mapRectToScene(QRectF(0, 0, item_->width(), item_->height()));
        return QRect(item_->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }
    QAccessible::Role role() const override {
        return item_ ? QAccessible::Role(item_->accessibleRole()) : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!item_) return s;
        QQuickWindow* w = item_->window();
        if (!w || !w->isVisible() || !item_->isVisible() || qFuzzyIsNull(item_->opacity()) ||
            item_->width() <= 0 || item_->height() <= 0)
            s.invisible = true;
        else if (!QRectF(0, 0, w->width(), w->height())
                      .intersects(item_->mapRectToScene(QRectF(0, 0, item_->width(), item_->height()))))
            s.offscreen = true;
        s.disabled = !item_->isEnabled();
        s.focusable = item_->activeFocusOnTab();
        s.focused = item_->hasActiveFocus();
        s.checkable = item_->checkable();
        s.checked = item_->checkable() && item_->checked();
        s.expandable = item_->expandable();
        s.expanded = item_->expandable() && item_->expanded();
        s.collapsed = item_->expandable() && !item_->expanded();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        if (!item_) return {};
        QStringList names{pressAction()};
        if (item_->checkable()) names << toggleAction();
        return names;
    }
    void doAction(const QString& name) override {
        if (item_ && (name == pressAction() || name == toggleAction())) emit item_->accessiblePressed();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<TapSurface> item_;
};

QAccessibleInterface* tapSurfaceFactory(const QString& className, QObject* object) {
    if (className != QLatin1String(TapSurface::staticMetaObject.className())) return nullptr;
    auto* item = qobject_cast<TapSurface*>(object);
    return item ? new TapSurfaceAccessible(item) : nullptr;
}

}  // namespace

TapSurface::TapSurface(QQuickItem* parent) : QQuickItem(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(tapSurfaceFactory);
        return true;
    }();
    Q_UNUSED(installed);
    connect(this, &QQuickItem::enabledChanged, this, [this] { stateChanged(false); });
}

void TapSurface::stateChanged(bool nameToo) {
    emit accessibleChanged();
    if (!QAccessible::isActive()) return;
    if (nameToo) {
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
    }
    QAccessible::State changed;
    changed.disabled = changed.checked = changed.expanded = changed.collapsed = true;
    QAccessibleStateChangeEvent state(this, changed);
    QAccessible::updateAccessibility(&state);
}

#define KIVO_SETTER(Setter, member, nameToo)  \
    void TapSurface::Setter(decltype(member) v) { \
        if (member == v) return;              \
        member = v;                           \
        stateChanged(nameToo);                \
    }
void TapSurface::setAccessibleName(const QString& v) {
    if (name_ == v) return;
    name_ = v;
    stateChanged(true);
}
void TapSurface::setAccessibleDescription(const QString& v) {
    if (description_ == v) return;
    description_ = v;
    stateChanged(true);
}
KIVO_SETTER(setAccessibleRole, role_, false)
KIVO_SETTER(setCheckable, checkable_, false)
KIVO_SETTER(setChecked, checked_, false)
KIVO_SETTER(setExpandable, expandable_, false)
KIVO_SETTER(setExpanded, expanded_, false)
#undef KIVO_SETTER

}  // namespace kivo::components

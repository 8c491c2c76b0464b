/*
 * Answers a screen reader's questions about tap surfaces and QML texts, and carries its presses
 * back to QML. Qt asks tapSurfaceFactory for an object's element; the element holds only a guarded
 * pointer to the item and works out text, role, state and place from it at each call, so no answer
 * can go stale here. In the other direction a TapSurface setter stores its value first and then
 * calls stateChanged(), which tells QML and, while accessibility is active, Qt. The factory has to
 * be installed before Qt first asks about an item, hence the call in the TapSurface constructor.
 */
#include "kivo_components/common_widgets/tap_surface.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>
#include <QQuickWindow>

namespace kivo::components {

namespace {

// Nothing of it can be seen: a clipping item above it (a closed panel, a list's view, the
// frame under the app bar) shows none of it, or it lies outside the window.
bool clippedAway(const QQuickItem* item) {
    const QQuickWindow* w = item->window();
    if (!w) return true;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // At least one whole unit must remain in both directions: a row from y 300 to 340 under a clip
    // that ends at 300.5 leaves a strip 0.5 high and counts as hidden. All rectangles compared
    // here are in scene coordinates.
    auto shows = [&rect](const QRectF& clip) {
        const QRectF seen = clip.intersected(rect);
        return seen.width() >= 1 && seen.height() >= 1;
    };
    // Starts at the parent, because an item's own clip cuts its children and not itself.
    for (const QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        if (p->clip() && !shows(p->mapRectToScene(QRectF(0, 0, p->width(), p->height())))) return true;
    return !shows(QRectF(0, 0, w->width(), w->height()));
}

QAccessibleInterface* accessibleParentOf(const QQuickItem* item) {
    if (!item || !item->window()) return nullptr;
    // The nearest accessible item above, else the window (as Qt Quick's own elements do).
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        // The content item is the window's root, so reaching it means that no item above is
        // accessible and the window itself becomes the parent.
        if (p == item->window()->contentItem()) break;
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(p)) return iface;
    }
    return QAccessible::queryAccessibleInterface(item->window());
}

// Screen rectangle of the item, or an empty one without an item or window. For a rotated item it
// is the bounding box.
QRect globalRect(const QQuickItem* item) {
    if (!item || !item->window()) return {};
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

// isVisible() of a Quick item is already false when an ancestor is hidden, while opacity() is the
// item's own value. The item must not be null; shownState() checks that first.
bool drawnInvisible(const QQuickItem* item) {
    const QQuickWindow* w = item->window();
    return !w || !w->isVisible() || !item->isVisible() || qFuzzyIsNull(item->opacity()) || item->width() <= 0 ||
           item->height() <= 0;
}

// The Accessible attached object of an item (role, name, description set in QML).
const QObject* accessibleAttached(const QQuickItem* item) {
    // The attached type is private to Qt Quick, so it is recognised by class name among the item's
    // children. Null means that no Accessible object is attached.
    for (const QObject* child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) return child;
    return nullptr;
}

// What every element of a single item has in common: no children, its item's window, parent,
// place and whether it is shown.
template <class Item>
class LeafAccessible : public QAccessibleInterface {
public:
    explicit LeafAccessible(Item* item) : item_(item) {}
    bool isValid() const override { return item_ != nullptr; }
    QObject* object() const override { return item_; }
    QWindow* window() const override { return item_ ? item_->window() : nullptr; }
    QAccessibleInterface* parent() const override { return accessibleParentOf(item_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return globalRect(item_); }

protected:
    // Invisible, off screen (clipped away) or neither.
    QAccessible::State shownState() const {
        QAccessible::State s;
        if (!item_) return s;
        // The order makes the two flags exclusive: a hidden item inside a closed panel reports
        // invisible only, and the walk up its ancestors is skipped.
        if (drawnInvisible(item_)) s.invisible = true;
        else if (clippedAway(item_)) s.offscreen = true;
        return s;
    }

    // Turns null when the item is destroyed. Qt may still hold the element then, so whatever reads
    // the item tests this first, here or in the helper it calls.
    QPointer<Item> item_;
};

// A text of the window: static text (or what its Accessible.role says, a heading), named by
// its Accessible.name or its text, off screen when clipped away.
class TextAccessible : public LeafAccessible<QQuickItem> {
public:
    using LeafAccessible::LeafAccessible;
    QString text(QAccessible::Text t) const override {
        if (!item_) return {};
        const QObject* a = accessibleAttached(item_);
        if (t == QAccessible::Name) {
            const QString name = a ? a->property("name").toString() : QString();
            return name.isEmpty() ? item_->property("text").toString() : name;
        }
        if (t == QAccessible::Description) return a ? a->property("description").toString() : QString();
        return {};
    }
    QAccessible::Role role() const override {
        const QObject* a = item_ ? accessibleAttached(item_) : nullptr;
        // Zero is QAccessible::NoRole, so an unset role falls back to static text.
        const int r = a ? a->property("role").toInt() : 0;
        return r ? QAccessible::Role(r) : QAccessible::StaticText;
    }
    QAccessible::State state() const override { return shownState(); }
};

class TapSurfaceAccessible : public LeafAccessible<TapSurface>, public QAccessibleActionInterface {
public:
    using LeafAccessible::LeafAccessible;

    QString text(QAccessible::Text t) const override {
        if (!item_) return {};
        if (t == QAccessible::Name) return item_->accessibleName();
        if (t == QAccessible::Description) return item_->accessibleDescription();
        return {};
    }
    QAccessible::Role role() const override {
        return item_ ? QAccessible::Role(item_->accessibleRole()) : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State s = shownState();
        if (!item_) return s;
        s.disabled = !item_->isEnabled();
        s.focusable = item_->activeFocusOnTab();
        s.focused = item_->hasActiveFocus();
        s.checkable = item_->checkable();
        // Combined with checkable so that a leftover value is not announced. Likewise, with
        // expandable false and expanded true the element reports neither expanded nor collapsed.
        s.checked = item_->checkable() && item_->checked();
        s.expandable = item_->expandable();
        s.expanded = item_->expandable() && item_->expanded();
        s.collapsed = item_->expandable() && !item_->expanded();
        return s;
    }

    // Qt reaches the action methods only through this call. The cast matters: the action interface
    // is the second base, so its address differs from that of the element, and a void pointer
    // cannot be adjusted later.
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
        // Both actions end in the same signal, and checked is not altered here: a toggle is
        // announced only once the receiver sets the property.
        if (item_ && (name == pressAction() || name == toggleAction())) emit item_->accessiblePressed();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt tries the class names of an object from its own type up through its base types, so a QML type
// built on TapSurface still arrives here under the TapSurface name. Returning null lets Qt go on
// to the next name or factory. Qt owns the element returned.
QAccessibleInterface* tapSurfaceFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TapSurface::staticMetaObject.className())) {
        auto* item = qobject_cast<TapSurface*>(object);
        return item ? new TapSurfaceAccessible(item) : nullptr;
    }
    // Texts only when their QML made them accessible (Accessible.role set, not ignored):
    // the tree asks for no other.
    if (className == QLatin1String("QQuickText")) {
        auto* item = qobject_cast<QQuickItem*>(object);
        return item && accessibleAttached(item) ? new TextAccessible(item) : nullptr;
    }
    return nullptr;
}

}  // namespace

void installAccessibleElements() {
    // The initialiser of a function static runs once, so later calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(tapSurfaceFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TapSurface::TapSurface(QQuickItem* parent) : QQuickItem(parent) {
    installAccessibleElements();
    // Enabled belongs to QQuickItem, so no setter here sees it change. The signal also comes when
    // an ancestor is disabled.
    connect(this, &QQuickItem::enabledChanged, this, [this] { stateChanged(false); });
}

// Call it after the new value is stored, since both QML and a screen reader may read the
// properties back at once.
void TapSurface::stateChanged(bool nameToo) {
    emit accessibleChanged();
    if (!QAccessible::isActive()) return;
    if (nameToo) {
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
    }
    // Marks which flags may have changed, not their new values; those are read from state(). The
    // event can live on the stack because updateAccessibility() handles it before returning.
    QAccessible::State changed;
    changed.disabled = changed.checked = changed.expanded = changed.collapsed = true;
    QAccessibleStateChangeEvent state(this, changed);
    QAccessible::updateAccessibility(&state);
}

// The early return on an equal value keeps a re-evaluated binding from raising needless events.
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

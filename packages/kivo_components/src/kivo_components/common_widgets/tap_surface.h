#pragma once
// TapSurface: the item under Tappable.qml, with the accessible element a screen reader gets
// for it. Qt Quick 6.4 cannot say from QML that an element is disabled or expanded (its
// elements are always "enabled"), so a tap surface brings an accessible interface of its
// own (installed as a factory with the first surface): role and name from its properties
// (accessibleRole, accessibleName, accessibleDescription), disabled while the item is not
// enabled, checked (checkable, checked), expandable and expanded (expandable, expanded),
// focusable and focused, and the press / toggle actions, which emit accessiblePressed()
// (the QML taps, with the same guards as a finger). Whether it is in the tree at all stays
// with Accessible.role / Accessible.ignored in QML. The same factory gives the texts of the
// window (QML Text with an Accessible role) an element that is off screen when a clipping
// item above shows none of it (Qt Quick's own only looks at the window).

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

// Installs the factory of the elements above (once per process; the engine's preparation
// and the first tap surface call it).
void installAccessibleElements();

class TapSurface : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString accessibleName READ accessibleName WRITE setAccessibleName NOTIFY accessibleChanged)
    Q_PROPERTY(QString accessibleDescription READ accessibleDescription WRITE setAccessibleDescription
                   NOTIFY accessibleChanged)
    // A QAccessible::Role (Accessible.Button, Accessible.CheckBox, ...).
    Q_PROPERTY(int accessibleRole READ accessibleRole WRITE setAccessibleRole NOTIFY accessibleChanged)
    Q_PROPERTY(bool checkable READ checkable WRITE setCheckable NOTIFY accessibleChanged)
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY accessibleChanged)
    Q_PROPERTY(bool expandable READ expandable WRITE setExpandable NOTIFY accessibleChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY accessibleChanged)

public:
    explicit TapSurface(QQuickItem* parent = nullptr);

    QString accessibleName() const { return name_; }
    void setAccessibleName(const QString& v);
    QString accessibleDescription() const { return description_; }
    void setAccessibleDescription(const QString& v);
    int accessibleRole() const { return role_; }
    void setAccessibleRole(int v);
    bool checkable() const { return checkable_; }
    void setCheckable(bool v);
    bool checked() const { return checked_; }
    void setChecked(bool v);
    bool expandable() const { return expandable_; }
    void setExpandable(bool v);
    bool expanded() const { return expanded_; }
    void setExpanded(bool v);

signals:
    void accessibleChanged();
    // A screen reader's press or toggle.
    void accessiblePressed();

private:
    void stateChanged(bool nameToo);

    QString name_, description_;
    int role_ = 0x2B;  // QAccessible::PushButton
    bool checkable_ = false, checked_ = false, expandable_ = false, expanded_ = false;
};

}  // namespace kivo::components

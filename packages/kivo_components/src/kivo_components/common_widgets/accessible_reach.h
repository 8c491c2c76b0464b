#pragma once
// KivoAccessible: what a screen reader may reach, as KivoAccessible.<member> in QML.
//
//   Accessible.ignored: KivoAccessible.hidden
//       true while the item is inside a covered route or, while a modal dialog of its window
//       is open, outside that dialog. Such an item may still be drawn (a page under a dialog
//       route stays visible) but cannot be used, so the accessible controls and texts of the
//       shared components leave the tree (and Tab skips them).
//   KivoAccessible.covered: !isTop
//       on a NavigatorView route slot: a route above it is the one in use.
//   KivoAccessible.modal: visible
//       on a dialog's content while it is open: everything else of the window is hidden.
//   KivoAccessible.lastFocusKey
//       the key of the control of the window that had the keyboard focus last (Tappable's
//       focusKey): a list that makes its rows again gives the focus back to the new row.
//
// Everything is per window (AccessibleWindowState, a child of the window): two modules in
// one process keep their own.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace kivo::components {

class AccessibleWindowState : public QObject {
    Q_OBJECT
public:
    static AccessibleWindowState* of(QQuickWindow* window);
    void setModal(QQuickItem* item, bool modal);
    // The modal item opened last that is still there, or null.
    QQuickItem* topModal() const;
    void notify() { emit changed(); }
    QString lastFocusKey;

signals:
    void changed();

private:
    using QObject::QObject;
    QList<QPointer<QQuickItem>> modals_;
};

class KivoAccessible : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("KivoAccessible is reached as KivoAccessible.<member> of an item")
    QML_ATTACHED(kivo::components::KivoAccessible)
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool modal READ modal WRITE setModal NOTIFY modalChanged)
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)
    Q_PROPERTY(QString lastFocusKey READ lastFocusKey WRITE setLastFocusKey NOTIFY coveredChanged)

public:
    explicit KivoAccessible(QQuickItem* item);
    ~KivoAccessible() override;
    static KivoAccessible* qmlAttachedProperties(QObject* object);

    bool hidden() const { return hidden_; }
    bool modal() const { return modal_; }
    void setModal(bool modal);
    bool covered() const { return covered_; }
    void setCovered(bool covered);
    QString lastFocusKey() const { return window_ ? window_->lastFocusKey : QString(); }
    void setLastFocusKey(const QString& key) {
        if (window_) window_->lastFocusKey = key;
    }

signals:
    void hiddenChanged();
    void modalChanged();
    void coveredChanged();

private:
    void attachWindow();
    void update();

    QPointer<QQuickItem> item_;
    QPointer<AccessibleWindowState> window_;
    QMetaObject::Connection windowWatch_;
    bool hidden_ = false;
    bool modal_ = false;
    bool covered_ = false;
};

}  // namespace kivo::components

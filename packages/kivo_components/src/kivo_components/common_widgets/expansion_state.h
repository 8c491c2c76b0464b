#pragma once
// Open/close bookkeeping of the expandable lists; the QML only draws it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace kivo::components {

// The expansion panel list's state: the value of the open panel, none at first.
class PanelRadioState {
public:
    struct Callback {
        int index;
        bool isOpen;
        bool operator==(const Callback&) const = default;
    };

    std::optional<int> openValue() const { return open_; }
    bool isOpen(int value) const { return open_ && *open_ == value; }

    // A tap on the header of panel `index` (values: the panels' values in order). Returns the
    // expansion callbacks in the order they are made: first (j, false) for every other panel
    // whose value equals the open one's, then (index, new flag). An index out of range
    // changes nothing.
    std::vector<Callback> toggle(int index, const std::vector<int>& values);
    // Opens the panel of `value` without a callback (a selection restored from outside).
    void show(int value) { open_ = value; }

private:
    std::optional<int> open_;
};

class KivoExpansionPanelListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant openValue READ openValue NOTIFY openValueChanged)

public:
    using QObject::QObject;
    QVariant openValue() const { return state_.openValue() ? QVariant(*state_.openValue()) : QVariant(); }
    Q_INVOKABLE bool isOpen(int value) const { return state_.isOpen(value); }
    // Emits expansionCallback in the toggle algorithm's order.
    Q_INVOKABLE void toggle(int index, const QList<int>& values);
    // Opens the panel of `value` and reports nothing: the restored selection is shown.
    Q_INVOKABLE void show(int value) {
        const auto before = state_.openValue();
        state_.show(value);
        if (state_.openValue() != before) emit openValueChanged();
    }

signals:
    void openValueChanged();
    void expansionCallback(int index, bool isOpen);

private:
    PanelRadioState state_;
};

// One tile's open flag; listeners hear every change synchronously.
class ExpandedTileController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY isExpandedChanged)

public:
    using QObject::QObject;
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    Q_INVOKABLE void toggle() { setExpanded(!expanded_); }
    Q_INVOKABLE void collapse() { setExpanded(false); }

signals:
    void isExpandedChanged();

private:
    bool expanded_ = false;
};

// The tile list's controllers (made once, for the first itemCount) and its record of open
// tiles. tileTapped() is the step after a tile toggled its own controller.
class ExpandedTileListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Only the first value set counts: later changes do not resize the list.
    Q_PROPERTY(int itemCount READ itemCount WRITE setItemCount NOTIFY itemCountChanged)
    Q_PROPERTY(int maxOpened READ maxOpened WRITE setMaxOpened NOTIFY maxOpenedChanged)

public:
    using QObject::QObject;
    int itemCount() const { return static_cast<int>(controllers_.size()); }
    void setItemCount(int count);
    int maxOpened() const { return maxOpened_; }
    void setMaxOpened(int n);

    Q_INVOKABLE kivo::components::ExpandedTileController* controller(int index) const;
    Q_INVOKABLE void tileTapped(int index);
    // Indices of the open tiles, oldest first.
    Q_INVOKABLE QList<int> openTiles() const;

signals:
    void itemCountChanged();
    void maxOpenedChanged();

private:
    std::vector<ExpandedTileController*> controllers_;
    std::vector<int> open_;
    bool sized_ = false;
    int maxOpened_ = 1;
};

}  // namespace kivo::components

#pragma once
// Finding items of a running window the way a tester describes them: by objectName, by QML
// type name (the file's base name, e.g. "AssessmentListItemInfo"), by the text they show,
// by property values, within the top route of the module's navigator.
//
//   Selector s = Selector::fromJson({{"type", "KivoRaisedButton"}, {"text", "Continue"}});
//   QList<QQuickItem*> hits = findItems(window, s);

#include <nlohmann/json.hpp>

#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <optional>

class QQuickItem;
class QQuickWindow;

namespace kivo::tour {

struct Selector {
    QString objectName;
    QString type;          // QML type name or C++ class name, base types included
    QString text;          // the item's `text` equals this
    QString textContains;  // the item's `text` contains this
    QVariantMap props;     // every named property equals (as text) the given value
    int index = 0;         // which of the matches, in tree order
    bool anywhere = false; // search every route, not only the top one
    bool visible = true;   // waitFor: true waits for a match, false for none

    static Selector fromJson(const nlohmann::ordered_json& j);
    QString describe() const;
};

// The items of the window that match, in tree order. Only items that are drawn count:
// visible, not fully transparent, at least partly inside the window.
QList<QQuickItem*> findItems(QQuickWindow* window, const Selector& selector);
QQuickItem* findItem(QQuickWindow* window, const Selector& selector);

// True when the QML type (or a base type) of the object is called `type`.
bool isOfType(const QObject* object, const QString& type);

// The subtree a search starts from: the top route of the navigator view when the window
// has one, else the window's content item.
QQuickItem* searchRoot(QQuickWindow* window, bool anywhere);

// Scrolls every Flickable around `item` so that the item is inside its viewport.
void scrollIntoView(QQuickItem* item);

// Scrolls the first scrollable area under `root` one page further; false at its end.
bool scrollOnePage(QQuickItem* root);

// A text describing what is drawn (visible items, their places and texts): equal texts
// mean nothing moved.
QString sceneSignature(QQuickWindow* window);

// True when no visible picture or Loader under `root` is still loading.
bool nothingLoading(QQuickItem* root);

}  // namespace kivo::tour

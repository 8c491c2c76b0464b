#pragma once
// The module's navigation stack. C++ owns the stack and its rules; QML draws the routes from
// routes(), a list model, bottom route first. push() returns a task that completes with the
// value given to pop() for that route, or with an invalid QVariant when the route leaves the
// stack otherwise (popUntil, replace, reset, the navigator destroyed). Results arrive on a
// later turn of the event loop, never inside the call that removed the route.
//
// The bottom route is never popped: pop() on it emits closeRequested() and keeps it, since
// going back from the first page closes the module.
//
// Entrance: a route is entering from its push until its view calls entranceFinished(); a
// view draws it and holds back input meanwhile. acceptsActionFrom() is the rule for taps and
// timers of a screen: only the top route, once it has entered, acts; a covered page, a page
// that has left and one still sliding in do nothing.

#include "platform/channel/completion.h"
#include "platform/navigation/route.h"

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <vector>

namespace kivo::platform {

class Navigator;

// A route's arguments as QML receives them: 64-bit integers (ids) as decimal text, since a
// JavaScript number is a double and would change any id above 2^53. Everything else as it is.
QVariantMap qmlArguments(const QVariantMap& arguments);

// Rows in stack order: row 0 is the bottom route, the last row is on top.
class RouteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        KindRole,          // Route::Kind as a number
        KindNameRole,      // "page", "fullScreenDialog", "dialog", "bottomSheet"
        ComponentUrlRole,
        ArgumentsRole,
        IndexRole,         // position on the stack, 0 at the bottom
        IsTopRole,
        RouteIdRole,       // unique per push, stable while the route is on the stack
        CoveredRole,       // a page is above it: nothing of it can be seen
        ScreenArgumentsRole,  // qmlArguments(arguments): what the screen's QML receives
        EnteringRole,      // pushed, and its view has not finished showing it yet
        IsPageRole,        // kind page: slides in (above the bottom route) and covers what is below
        FadesInRole,       // a dialog or a bottom sheet: fades in over what is below
    };
    Q_ENUM(Role)

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class Navigator;
    explicit RouteListModel(Navigator* navigator);
    Navigator* navigator_;
};

class Navigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList routeNames READ routeNames NOTIFY routesChanged)
    Q_PROPERTY(int depth READ depth NOTIFY routesChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY routesChanged)
    Q_PROPERTY(QString topRouteName READ topRouteName NOTIFY routesChanged)
    Q_PROPERTY(QAbstractListModel* routes READ routes CONSTANT)
    Q_PROPERTY(bool entering READ entering NOTIFY routesChanged)
public:
    explicit Navigator(QObject* parent = nullptr);
    // Completes every awaited push with an invalid QVariant. The awaiting coroutines resume
    // from the event loop, so destroy a navigator while the loop still runs.
    ~Navigator() override;

    // Puts `route` on top. The task may be dropped when the result does not matter.
    QCoro::Task<QVariant> push(Route route);
    // Puts `route` in place of the top route, whose push completes with `replacedResult`.
    // On an empty stack it is a push.
    QCoro::Task<QVariant> replace(Route route, QVariant replacedResult = {});
    // Drops the whole stack (every push completes with an invalid value) and pushes `route`.
    QCoro::Task<QVariant> reset(Route route);

    // Removes the top route and completes its push with `result`. On the bottom route it
    // emits closeRequested() and returns false; on an empty stack it returns false.
    Q_INVOKABLE bool pop(const QVariant& result = QVariant());
    // Pops until the top route is named `routeName`; without such a route down to (and
    // keeping) the bottom route. The removed routes' pushes complete with an invalid value.
    Q_INVOKABLE void popUntil(const QString& routeName);
    // True when there is a route below the top one.
    Q_INVOKABLE bool canPop() const;

    // QML's way in (route maps as in Route::fromVariantMap); false and a warning when the
    // map is not a route.
    Q_INVOKABLE bool pushRoute(const QVariantMap& route);
    Q_INVOKABLE bool replaceRoute(const QVariantMap& route);

    // The view has shown route `routeId` (its entrance animation ended). Unknown ids are ignored.
    Q_INVOKABLE void entranceFinished(quint64 routeId);
    // True while the top route is entering.
    bool entering() const;
    // Whether an action from the screen of route `routeId` may act: the route is on top and has
    // entered. 0 means "not drawn by a navigator view" (a screen made without one) and is
    // always accepted.
    Q_INVOKABLE bool acceptsActionFrom(quint64 routeId) const;
    // Whether route `routeId` is on the stack and on top (entered or not).
    Q_INVOKABLE bool isTopRoute(quint64 routeId) const;
    quint64 topRouteId() const { return entries_.empty() ? 0 : entries_.back().id; }

    QStringList routeNames() const;  // bottom first
    int depth() const { return int(entries_.size()); }
    QString topRouteName() const;
    // Null when the stack is empty; valid until the stack changes.
    const Route* top() const;
    Route routeAt(int index) const;

    RouteListModel* model() { return model_; }
    QAbstractListModel* routes() { return model_; }

signals:
    void routesChanged();
    // Going back from the bottom route: the owner closes the module.
    void closeRequested();

private:
    friend class RouteListModel;
    struct Entry {
        Route route;
        quint64 id = 0;
        Completion<QVariant> done;
        bool entering = true;
    };

    QCoro::Task<QVariant> append(Route route);
    // Removes the rows from `first` to the top and returns their entries, top first.
    std::vector<Entry> removeFrom(int first);
    void topChanged(int oldTop);

    std::vector<Entry> entries_;
    quint64 nextId_ = 1;
    RouteListModel* model_;
};

}  // namespace kivo::platform

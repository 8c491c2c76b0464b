#pragma once
// A route on the navigator's stack: what to draw (a QML component) and how (a page or one
// of the dialog kinds), under a route name that identifies it on the stack.

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kivo::platform {

struct Route {
    Q_GADGET
public:
    // page: full-screen, slides in, covered pages stay alive. The dialog kinds are drawn
    // over the route below them.
    enum class Kind { page, fullScreenDialog, dialog, bottomSheet };
    Q_ENUM(Kind)

    QString name;
    Kind kind = Kind::page;
    QString componentUrl;  // a QML file URL ("qrc:/...") or a type name of the Kivo module
    QVariantMap arguments;

    static Route page(QString name, QString componentUrl, QVariantMap arguments = {});
    static Route fullScreenDialog(QString name, QString componentUrl, QVariantMap arguments = {});
    static Route dialog(QString name, QString componentUrl, QVariantMap arguments = {});
    static Route bottomSheet(QString name, QString componentUrl, QVariantMap arguments = {});

    bool isDialog() const { return kind != Kind::page; }

    // From QML: {name, kind ("page", "fullScreenDialog", "dialog", "bottomSheet" or the
    // number), componentUrl, arguments}. Null with `error` set when the map is not a route.
    static std::optional<Route> fromVariantMap(const QVariantMap& map, QString* error = nullptr);
    QVariantMap toVariantMap() const;

    bool operator==(const Route&) const = default;
};

using RouteKind = Route::Kind;

QString routeKindName(RouteKind kind);
std::optional<RouteKind> routeKindFromName(const QString& name);

}  // namespace kivo::platform

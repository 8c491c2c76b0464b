#include "platform/navigation/route.h"

#include <QUrl>

#include <array>
#include <utility>

namespace kivo::platform {

namespace {
constexpr std::array<std::pair<RouteKind, const char*>, 4> kKindNames{{
    {RouteKind::page, "page"},
    {RouteKind::fullScreenDialog, "fullScreenDialog"},
    {RouteKind::dialog, "dialog"},
    {RouteKind::bottomSheet, "bottomSheet"},
}};

Route make(RouteKind kind, QString name, QString componentUrl, QVariantMap arguments) {
    return Route{std::move(name), kind, std::move(componentUrl), std::move(arguments)};
}
}  // namespace

Route Route::page(QString name, QString componentUrl, QVariantMap arguments) {
    return make(Kind::page, std::move(name), std::move(componentUrl), std::move(arguments));
}
Route Route::fullScreenDialog(QString name, QString componentUrl, QVariantMap arguments) {
    return make(Kind::fullScreenDialog, std::move(name), std::move(componentUrl), std::move(arguments));
}
Route Route::dialog(QString name, QString componentUrl, QVariantMap arguments) {
    return make(Kind::dialog, std::move(name), std::move(componentUrl), std::move(arguments));
}
Route Route::bottomSheet(QString name, QString componentUrl, QVariantMap arguments) {
    return make(Kind::bottomSheet, std::move(name), std::move(componentUrl), std::move(arguments));
}

QString routeKindName(RouteKind kind) {
    for (const auto& [k, name] : kKindNames)
        if (k == kind) return QString::fromLatin1(name);
    return {};
}

std::optional<RouteKind> routeKindFromName(const QString& name) {
    for (const auto& [k, n] : kKindNames)
        if (name == QLatin1String(n)) return k;
    return std::nullopt;
}

std::optional<Route> Route::fromVariantMap(const QVariantMap& map, QString* error) {
    auto fail = [error](QString message) -> std::optional<Route> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    const QVariant name = map.value(QStringLiteral("name"));
    if (name.typeId() != QMetaType::QString) return fail(QStringLiteral("a route needs a text \"name\""));
    Route route;
    route.name = name.toString();

    const QVariant kind = map.value(QStringLiteral("kind"));
    if (kind.isValid() && !kind.isNull()) {
        if (kind.typeId() == QMetaType::QString) {
            const auto k = routeKindFromName(kind.toString());
            if (!k) return fail(QStringLiteral("unknown route kind \"%1\"").arg(kind.toString()));
            route.kind = *k;
        } else {
            bool ok = false;
            const int k = kind.toInt(&ok);
            if (!ok || k < 0 || k >= int(kKindNames.size()))
                return fail(QStringLiteral("unknown route kind %1").arg(kind.toString()));
            route.kind = RouteKind(k);
        }
    }

    const QVariant url = map.value(QStringLiteral("componentUrl"));
    if (url.typeId() == QMetaType::QUrl)
        route.componentUrl = url.toUrl().toString();
    else if (url.typeId() == QMetaType::QString)
        route.componentUrl = url.toString();
    else
        return fail(QStringLiteral("route \"%1\" needs a \"componentUrl\"").arg(route.name));

    const QVariant arguments = map.value(QStringLiteral("arguments"));
    if (arguments.isValid() && !arguments.isNull()) {
        if (!arguments.canConvert<QVariantMap>())
            return fail(QStringLiteral("the \"arguments\" of route \"%1\" are not a map").arg(route.name));
        route.arguments = arguments.toMap();
    }
    return route;
}

QVariantMap Route::toVariantMap() const {
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), routeKindName(kind)},
        {QStringLiteral("componentUrl"), componentUrl},
        {QStringLiteral("arguments"), arguments},
    };
}

}  // namespace kivo::platform

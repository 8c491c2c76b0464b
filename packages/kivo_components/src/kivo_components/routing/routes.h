#pragma once
// The module's named routes: which QML screen each route name draws and how.
// Screens push routes built here (by name and arguments) and pop back; the start table picks
// its first screen from the same table.

#include "platform/navigation/route.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kivo::components {

// Resource URL of a QML file of the Kivo module, from its path below src/kivo_components/.
QString qmlUrl(const QString& pathInPackage);

struct RouteEntry {
    QString name;
    platform::RouteKind kind;
    QString qmlPath;  // below src/kivo_components/
};

// Every route of the module, pages and dialogs.
const std::vector<RouteEntry>& routeTable();

// The route named `name` with its arguments; absent for an unknown name.
std::optional<platform::Route> makeRoute(const QString& name, const QVariantMap& arguments = {});

// Shown in place of a screen whose QML is not part of this build.
QString unavailableScreenUrl();

}  // namespace kivo::components

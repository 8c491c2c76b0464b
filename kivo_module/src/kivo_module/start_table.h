#pragma once
// Which screen a starting page opens. Evaluated only when the navigator is created.

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <string>

namespace kivo::module {

struct StartRoute {
    QString routeName;      // the route name of the first screen
    QVariantMap arguments;  // the arguments of its route function
    bool operator==(const StartRoute&) const = default;
};

// Exact, case-sensitive, tested in order; any other value opens the directory.
StartRoute startRouteFor(const std::string& startingPage, std::optional<std::int64_t> assessmentId,
                         std::optional<std::int64_t> reliefId);

}  // namespace kivo::module

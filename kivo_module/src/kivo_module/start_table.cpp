#include "kivo_module/start_table.h"

#include "kivo_components/routing/routes.h"

namespace kivo::module {

namespace names = components::route_names;

// The host's starting pages (the protocol's names) and the route each opens.
StartRoute startRouteFor(const std::string& page, std::optional<std::int64_t> assessmentId,
                         std::optional<std::int64_t> reliefId) {
    if (page == "splash-page") return {names::kSplashPage, {}};
    if (page == "assessments") return {names::kAssessments, {}};
    if (page == "assessment") {
        if (!assessmentId) return {names::kEmptyKeys, {}};
        return {names::kAssessment, {{"assessmentId", QVariant::fromValue<qint64>(*assessmentId)}}};
    }
    if (page == "prescriptions") return {names::kPrescriptions, {}};
    if (page == "session-builder") return {names::kSessionBuilder, {}};
    if (page == "minis") return {names::kSessions, {}};
    if (page == "workout") return {names::kSessionLoading, {}};
    if (page == "movement-health-dashboard") return {names::kDashboard, {}};
    if (page == "relief") {
        if (!reliefId) return {names::kEmptyKeys, {}};
        return {names::kRelief, {{"reliefId", QVariant::fromValue<qint64>(*reliefId)}}};
    }
    return {names::kDirectory, {}};
}

}  // namespace kivo::module

#include "kivo_module/start_table.h"

namespace kivo::module {

StartRoute startRouteFor(const std::string& page, std::optional<std::int64_t> assessmentId,
                         std::optional<std::int64_t> reliefId) {
    if (page == "splash-page") return {"splash-page", {}};
    if (page == "assessments") return {"assessments", {}};
    if (page == "assessment") {
        if (!assessmentId) return {"empty-keys", {}};
        return {"assessment", {{"assessmentId", QVariant::fromValue<qint64>(*assessmentId)}}};
    }
    if (page == "prescriptions") return {"prescriptions", {}};
    if (page == "session-builder") return {"session-builder", {}};
    if (page == "minis") return {"minis", {}};
    if (page == "workout") return {"buildr-session-loading", {}};
    if (page == "movement-health-dashboard") return {"movement-health-dashboard", {}};
    if (page == "relief") {
        if (!reliefId) return {"empty-keys", {}};
        return {"relief", {{"reliefId", QVariant::fromValue<qint64>(*reliefId)}}};
    }
    return {"directory", {}};
}

}  // namespace kivo::module

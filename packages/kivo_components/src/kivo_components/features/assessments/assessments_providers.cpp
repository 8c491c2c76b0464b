#include "kivo_components/features/assessments/assessments_providers.h"

#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/services/assessments_repository_provider.h"

#include "state/qml_bridge.h"

namespace kivo::components {

AssessmentsCount countAssessments(const state::AsyncValue<AssessmentCategories>& value) {
    AssessmentsCount count;
    if (value.status() != state::AsyncValue<AssessmentCategories>::Status::Data) return count;
    for (const auto& category : value.value())
        for (const auto& info : category.assessmentInfos) {
            ++count.total;
            if (info.isComplete) ++count.completed;
        }
    return count;
}

AssessmentEntryRoute assessmentEntryRoute(std::optional<std::int64_t> assessmentId,
                                          std::optional<std::int64_t> serieId) {
    if (assessmentId) return {.route = route_names::kAssessment, .assessmentId = assessmentId};
    if (serieId) return {.route = route_names::kAssessmentSeries, .serieId = serieId};
    return {};
}

QVariantMap routeArguments(const AssessmentEntryRoute& target) {
    QVariantMap arguments;
    if (target.assessmentId)
        arguments.insert(QStringLiteral("assessmentId"), qlonglong(*target.assessmentId));
    if (target.serieId) arguments.insert(QStringLiteral("serieId"), qlonglong(*target.serieId));
    return arguments;
}

QString AssessmentEntryOpener::open(std::optional<std::int64_t> assessmentId,
                                    std::optional<std::int64_t> serieId) {
    if (!mounted()) return {};
    ref().read(usageDataManagerProvider.notifier()).incrementAssessmentsStarted();
    AssessmentEntryRoute target = assessmentEntryRoute(assessmentId, serieId);
    setState(target);
    if (target.route.empty()) return {};
    const QString route = QString::fromStdString(target.route);
    if (auto* nav = navigatorOf(ref())) nav->push(namedRoute(route, routeArguments(target)));
    return route;
}

}  // namespace kivo::components

#include "kivo_components/routing/routes.h"

#include <QFile>

namespace kivo::components {

using platform::RouteKind;

QString qmlUrl(const QString& pathInPackage) {
    return QStringLiteral("qrc:/Kivo/src/kivo_components/") + pathInPackage;
}

const std::vector<RouteEntry>& routeTable() {
    static const std::vector<RouteEntry> table = {
        {"splash-page", RouteKind::page, "features/splash/SplashPage.qml"},
        {"empty-keys", RouteKind::page, "features/splash/ErrorEmptyKeysPage.qml"},
        {"assessments", RouteKind::page, "features/assessments/AssessmentsPage.qml"},
        {"assessment-series", RouteKind::page, "features/assessment_series/AssessmentSeriesPage.qml"},
        {"assessment-series-complete", RouteKind::fullScreenDialog,
         "features/assessment_series/AssessmentSeriesCompleteDialog.qml"},
        {"assessment", RouteKind::page, "features/assessment/AssessmentPage.qml"},
        {"assessment-complete", RouteKind::fullScreenDialog,
         "features/assessment/AssessmentCompleteDialog.qml"},
        {"assessment-info", RouteKind::bottomSheet, "features/assessment/AssessmenInfoDialog.qml"},
        {"prescriptions", RouteKind::page, "features/prescriptions/PrescriptionsPage.qml"},
        {"prescription", RouteKind::page, "features/prescription/PrescriptionPage.qml"},
        {"relief", RouteKind::page, "features/relief/ReliefPage.qml"},
        {"relief-flow", RouteKind::page, "features/relief/ReliefFlowPage.qml"},
        {"session-builder", RouteKind::page,
         "features/workout/presentation/workout_buildr/SessionBuilderPage.qml"},
        {"buildr-session-loading", RouteKind::page,
         "features/workout/presentation/workout_buildr/SessionLoadingPage.qml"},
        {"buildr-session-overview", RouteKind::page,
         "features/workout/presentation/workout_buildr/SessionDetailsPage.qml"},
        {"workout-session-screen", RouteKind::page,
         "features/workout/presentation/workout_exercise/SessionExercisesPage.qml"},
        {"minis", RouteKind::page, "features/workout/presentation/workout_pregenerated/SessionsPage.qml"},
        {"health-score", RouteKind::page, "features/health_score/HealthScorePage.qml"},
        {"movement-health-dashboard", RouteKind::page, "features/dashboard/HealthDashboardPage.qml"},
        {"directory", RouteKind::page, "features/directory/DirectoryPage.qml"},
        {"dialog", RouteKind::dialog, "common_widgets/KivoDialogRoute.qml"},
    };
    return table;
}

QString unavailableScreenUrl() { return qmlUrl("routing/UnavailableScreen.qml"); }

std::optional<platform::Route> makeRoute(const QString& name, const QVariantMap& arguments) {
    for (const auto& e : routeTable()) {
        if (e.name != name) continue;
        QString url = qmlUrl(e.qmlPath);
        // A screen that is not part of this build draws a clear notice instead of nothing.
        if (!QFile::exists(QStringLiteral(":/Kivo/src/kivo_components/") + e.qmlPath))
            url = unavailableScreenUrl();
        platform::Route r;
        r.name = e.name;
        r.kind = e.kind;
        r.componentUrl = url;
        r.arguments = arguments;
        return r;
    }
    return std::nullopt;
}

}  // namespace kivo::components

#include "kivo_components/routing/routes.h"

#include "kivo_api/models/prescriptions/prescription_models.h"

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
        // AssessmenInfoDialog is spelt so on purpose: the name must stay as it is.
        {"assessment-info", RouteKind::bottomSheet, "features/assessment/AssessmenInfoDialog.qml"},
        {"prescriptions", RouteKind::page, "features/prescriptions/PrescriptionsPage.qml"},
        {"prescription", RouteKind::page, "features/prescription/PrescriptionPage.qml"},
        {"prescription-preview", RouteKind::fullScreenDialog,
         "features/prescription/PrescriptionPreviewDialog.qml"},
        {"relief", RouteKind::page, "features/relief/ReliefPage.qml"},
        {"relief-flow", RouteKind::page, "features/relief/ReliefFlowPage.qml"},
        {"session-builder", RouteKind::page,
         "features/workout/presentation/workout_buildr/SessionBuilderPage.qml"},
        {"buildr-session-loading", RouteKind::page,
         "features/workout/presentation/workout_buildr/SessionLoadingPage.qml"},
        {"buildr-session-overview", RouteKind::page,
         "features/workout/presentation/session_overview/SessionDetailsPage.qml"},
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

platform::Route namedRoute(const QString& name, const QVariantMap& arguments) {
    auto route = makeRoute(name, arguments);
    Q_ASSERT_X(route, "namedRoute", qPrintable(name));
    return route ? *route : platform::Route::page(name, unavailableScreenUrl(), arguments);
}

namespace {
QVariantMap idArgument(const char* name, std::int64_t id) {
    return {{QString::fromLatin1(name), QVariant::fromValue<qint64>(id)}};
}
}  // namespace

platform::Route assessmentsRoute() { return namedRoute(QStringLiteral("assessments")); }

platform::Route assessmentRoute(std::int64_t assessmentId) {
    return namedRoute(QStringLiteral("assessment"), idArgument("assessmentId", assessmentId));
}

platform::Route assessmentInfoRoute(std::int64_t assessmentId) {
    return namedRoute(QStringLiteral("assessment-info"), idArgument("assessmentId", assessmentId));
}

platform::Route assessmentCompleteRoute(std::int64_t assessmentId) {
    return namedRoute(QStringLiteral("assessment-complete"), idArgument("assessmentId", assessmentId));
}

platform::Route assessmentSeriesRoute(std::int64_t serieId) {
    return namedRoute(QStringLiteral("assessment-series"), idArgument("serieId", serieId));
}

platform::Route prescriptionsRoute() { return namedRoute(QStringLiteral("prescriptions")); }

platform::Route prescriptionRoute(std::int64_t index, std::int64_t prescribedExerciseId) {
    QVariantMap arguments = idArgument("prescribedExerciseId", prescribedExerciseId);
    arguments.insert(QStringLiteral("index"), QVariant::fromValue<qint64>(index));
    return namedRoute(QStringLiteral("prescription"), arguments);
}

platform::Route prescriptionPreviewRoute(std::int64_t index,
                                         const api::prescriptions::PrescribedExercise& exercise) {
    QVariantMap arguments = idArgument("prescribedExerciseId", exercise.id);
    arguments.insert(QStringLiteral("index"), QVariant::fromValue<qint64>(index));
    arguments.insert(QStringLiteral("name"), QString::fromStdString(exercise.name));
    arguments.insert(QStringLiteral("videoUrl"), QString::fromStdString(exercise.exerciseVideo));
    return namedRoute(QStringLiteral("prescription-preview"), arguments);
}

platform::Route reliefRoute(std::int64_t reliefId) {
    return namedRoute(QStringLiteral("relief"), idArgument("reliefId", reliefId));
}

platform::Route reliefFlowRoute(std::int64_t reliefId) {
    return namedRoute(QStringLiteral("relief-flow"), idArgument("reliefId", reliefId));
}

platform::Route sessionBuilderRoute() { return namedRoute(QStringLiteral("session-builder")); }

platform::Route sessionLoadingRoute() { return namedRoute(QStringLiteral("buildr-session-loading")); }

platform::Route sessionOverviewRoute() { return namedRoute(QStringLiteral("buildr-session-overview")); }

platform::Route sessionsRoute() { return namedRoute(QStringLiteral("minis")); }

platform::Route healthScoreRoute() { return namedRoute(QStringLiteral("health-score")); }

platform::Route dashboardRoute() { return namedRoute(QStringLiteral("movement-health-dashboard")); }

platform::Route directoryRoute() { return namedRoute(QStringLiteral("directory")); }
platform::Route sessionExercisesRoute() { return namedRoute(QStringLiteral("workout-session-screen")); }

platform::Route assessmentSeriesCompleteRoute(std::int64_t serieId) {
    return namedRoute(QStringLiteral("assessment-series-complete"), idArgument("serieId", serieId));
}

}  // namespace kivo::components

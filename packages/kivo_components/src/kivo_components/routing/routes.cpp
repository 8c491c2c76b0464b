#include "kivo_components/routing/routes.h"

#include "kivo_api/models/prescriptions/prescription_models.h"

#include <QFile>

#include <utility>

namespace kivo::components {

using platform::RouteKind;

namespace {

// The resource folder of the QML module that holds a file, by the file's folder: the split of
// packages/kivo_components/CMakeLists.txt (feature areas in modules of their own, the rest in
// "Kivo").
QString resourcePath(const QString& pathInPackage) {
    static const std::pair<QLatin1String, QLatin1String> areas[] = {
        {QLatin1String("features/assessment"), QLatin1String("Kivo/Assessments/")},
        {QLatin1String("features/prescription"), QLatin1String("Kivo/Prescriptions/")},
        {QLatin1String("features/relief/"), QLatin1String("Kivo/Relief/")},
        {QLatin1String("features/workout/"), QLatin1String("Kivo/Workout/")},
        {QLatin1String("features/health_score/"), QLatin1String("Kivo/HealthScore/")},
        {QLatin1String("features/splash/"), QLatin1String("Kivo/Hubs/")},
        {QLatin1String("features/directory/"), QLatin1String("Kivo/Hubs/")},
        {QLatin1String("features/dashboard/"), QLatin1String("Kivo/Hubs/")},
    };
    QLatin1String module("Kivo/");
    for (const auto& [folder, dir] : areas)
        if (pathInPackage.startsWith(folder)) {
            module = dir;
            break;
        }
    return QStringLiteral("/") + module + QStringLiteral("src/kivo_components/") + pathInPackage;
}

}  // namespace

QString qmlUrl(const QString& pathInPackage) { return QStringLiteral("qrc:") + resourcePath(pathInPackage); }

const std::vector<RouteEntry>& routeTable() {
    static const std::vector<RouteEntry> table = {
        {route_names::kSplashPage, RouteKind::page, "features/splash/SplashPage.qml"},
        {route_names::kEmptyKeys, RouteKind::page, "features/splash/ErrorEmptyKeysPage.qml"},
        {route_names::kAssessments, RouteKind::page, "features/assessments/AssessmentsPage.qml"},
        {route_names::kAssessmentSeries, RouteKind::page, "features/assessment_series/AssessmentSeriesPage.qml"},
        {route_names::kAssessmentSeriesComplete, RouteKind::fullScreenDialog,
         "features/assessment_series/AssessmentSeriesCompleteDialog.qml"},
        {route_names::kAssessment, RouteKind::page, "features/assessment/AssessmentPage.qml"},
        {route_names::kAssessmentComplete, RouteKind::fullScreenDialog,
         "features/assessment/AssessmentCompleteDialog.qml"},
        // AssessmenInfoDialog is spelt so on purpose: the name must stay as it is.
        {route_names::kAssessmentInfo, RouteKind::bottomSheet, "features/assessment/AssessmenInfoDialog.qml"},
        {route_names::kPrescriptions, RouteKind::page, "features/prescriptions/PrescriptionsPage.qml"},
        {route_names::kPrescription, RouteKind::page, "features/prescription/PrescriptionPage.qml"},
        {route_names::kPrescriptionPreview, RouteKind::fullScreenDialog,
         "features/prescription/PrescriptionPreviewDialog.qml"},
        {route_names::kRelief, RouteKind::page, "features/relief/ReliefPage.qml"},
        {route_names::kReliefFlow, RouteKind::page, "features/relief/ReliefFlowPage.qml"},
        {route_names::kSessionBuilder, RouteKind::page,
         "features/workout/presentation/workout_buildr/SessionBuilderPage.qml"},
        {route_names::kSessionLoading, RouteKind::page,
         "features/workout/presentation/workout_buildr/SessionLoadingPage.qml"},
        {route_names::kSessionOverview, RouteKind::page,
         "features/workout/presentation/session_overview/SessionDetailsPage.qml"},
        {route_names::kSessionExercises, RouteKind::page,
         "features/workout/presentation/workout_exercise/SessionExercisesPage.qml"},
        {route_names::kSessions, RouteKind::page, "features/workout/presentation/workout_pregenerated/SessionsPage.qml"},
        {route_names::kHealthScore, RouteKind::page, "features/health_score/HealthScorePage.qml"},
        {route_names::kDashboard, RouteKind::page, "features/dashboard/HealthDashboardPage.qml"},
        {route_names::kDirectory, RouteKind::page, "features/directory/DirectoryPage.qml"},
    };
    return table;
}

QString unavailableScreenUrl() { return qmlUrl("routing/UnavailableScreen.qml"); }

std::optional<platform::Route> makeRoute(const QString& name, const QVariantMap& arguments) {
    for (const auto& e : routeTable()) {
        if (e.name != name) continue;
        QString url = qmlUrl(e.qmlPath);
        // A screen that is not part of this build draws a clear notice instead of nothing.
        if (!QFile::exists(QLatin1Char(':') + resourcePath(e.qmlPath)))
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

platform::Route assessmentsRoute() { return namedRoute(QLatin1String(route_names::kAssessments)); }

platform::Route assessmentRoute(std::int64_t assessmentId) {
    return namedRoute(QLatin1String(route_names::kAssessment), idArgument("assessmentId", assessmentId));
}

platform::Route assessmentInfoRoute(std::int64_t assessmentId) {
    return namedRoute(QLatin1String(route_names::kAssessmentInfo), idArgument("assessmentId", assessmentId));
}

platform::Route assessmentCompleteRoute(std::int64_t assessmentId) {
    return namedRoute(QLatin1String(route_names::kAssessmentComplete), idArgument("assessmentId", assessmentId));
}

platform::Route assessmentSeriesRoute(std::int64_t serieId) {
    return namedRoute(QLatin1String(route_names::kAssessmentSeries), idArgument("serieId", serieId));
}

platform::Route prescriptionsRoute() { return namedRoute(QLatin1String(route_names::kPrescriptions)); }

platform::Route prescriptionRoute(std::int64_t index, std::int64_t prescribedExerciseId) {
    QVariantMap arguments = idArgument("prescribedExerciseId", prescribedExerciseId);
    arguments.insert(QStringLiteral("index"), QVariant::fromValue<qint64>(index));
    return namedRoute(QLatin1String(route_names::kPrescription), arguments);
}

platform::Route prescriptionPreviewRoute(std::int64_t index,
                                         const api::prescriptions::PrescribedExercise& exercise) {
    QVariantMap arguments = idArgument("prescribedExerciseId", exercise.id);
    arguments.insert(QStringLiteral("index"), QVariant::fromValue<qint64>(index));
    arguments.insert(QStringLiteral("name"), QString::fromStdString(exercise.name));
    arguments.insert(QStringLiteral("videoUrl"), QString::fromStdString(exercise.exerciseVideo));
    return namedRoute(QLatin1String(route_names::kPrescriptionPreview), arguments);
}

platform::Route reliefRoute(std::int64_t reliefId) {
    return namedRoute(QLatin1String(route_names::kRelief), idArgument("reliefId", reliefId));
}

platform::Route reliefFlowRoute(std::int64_t reliefId) {
    return namedRoute(QLatin1String(route_names::kReliefFlow), idArgument("reliefId", reliefId));
}

platform::Route sessionBuilderRoute() { return namedRoute(QLatin1String(route_names::kSessionBuilder)); }

platform::Route sessionLoadingRoute() { return namedRoute(QLatin1String(route_names::kSessionLoading)); }

platform::Route sessionOverviewRoute() { return namedRoute(QLatin1String(route_names::kSessionOverview)); }

platform::Route sessionsRoute() { return namedRoute(QLatin1String(route_names::kSessions)); }

platform::Route healthScoreRoute() { return namedRoute(QLatin1String(route_names::kHealthScore)); }

platform::Route dashboardRoute() { return namedRoute(QLatin1String(route_names::kDashboard)); }

platform::Route directoryRoute() { return namedRoute(QLatin1String(route_names::kDirectory)); }
platform::Route sessionExercisesRoute() { return namedRoute(QLatin1String(route_names::kSessionExercises)); }

platform::Route assessmentSeriesCompleteRoute(std::int64_t serieId) {
    return namedRoute(QLatin1String(route_names::kAssessmentSeriesComplete), idArgument("serieId", serieId));
}

}  // namespace kivo::components

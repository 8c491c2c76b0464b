#pragma once
// The module's named routes: which QML screen each route name draws and how.
// Holders push the typed routes below (one function per screen, its arguments typed) on the
// module's navigator (navigation_holders.h); the start table picks its first screen from the
// same table. A route's 64-bit arguments reach the screen's QML as text (qmlArguments).

#include "platform/navigation/route.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace kivo::api::prescriptions {
struct PrescribedExercise;
}

namespace kivo::components {

// The names of the table's routes: the host's starting pages and the navigator's stack of
// names use them.
namespace route_names {
inline constexpr char kSplashPage[] = "splash-page";
inline constexpr char kEmptyKeys[] = "empty-keys";
inline constexpr char kAssessments[] = "assessments";
inline constexpr char kAssessmentSeries[] = "assessment-series";
inline constexpr char kAssessmentSeriesComplete[] = "assessment-series-complete";
inline constexpr char kAssessment[] = "assessment";
inline constexpr char kAssessmentComplete[] = "assessment-complete";
inline constexpr char kAssessmentInfo[] = "assessment-info";
inline constexpr char kPrescriptions[] = "prescriptions";
inline constexpr char kPrescription[] = "prescription";
inline constexpr char kPrescriptionPreview[] = "prescription-preview";
inline constexpr char kRelief[] = "relief";
inline constexpr char kReliefFlow[] = "relief-flow";
inline constexpr char kSessionBuilder[] = "session-builder";
inline constexpr char kSessionLoading[] = "buildr-session-loading";
inline constexpr char kSessionOverview[] = "buildr-session-overview";
inline constexpr char kSessionExercises[] = "workout-session-screen";
inline constexpr char kSessions[] = "minis";
inline constexpr char kHealthScore[] = "health-score";
inline constexpr char kDashboard[] = "movement-health-dashboard";
inline constexpr char kDirectory[] = "directory";
}  // namespace route_names

// Resource URL of a QML file of the package (in the QML module of its feature area, or in
// "Kivo"), from its path below src/kivo_components/.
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

// The route of a screen of the table (its name must be in the table).
platform::Route namedRoute(const QString& name, const QVariantMap& arguments = {});

platform::Route assessmentsRoute();
platform::Route assessmentRoute(std::int64_t assessmentId);
platform::Route assessmentInfoRoute(std::int64_t assessmentId);
platform::Route assessmentCompleteRoute(std::int64_t assessmentId);
platform::Route assessmentSeriesRoute(std::int64_t serieId);
platform::Route prescriptionsRoute();
// The player of the exercise at `index` of the flat sequence.
platform::Route prescriptionRoute(std::int64_t index, std::int64_t prescribedExerciseId);
// "Get ready" for `exercise`, the one at `index` (a full-screen dialog over the player).
platform::Route prescriptionPreviewRoute(std::int64_t index,
                                         const api::prescriptions::PrescribedExercise& exercise);
platform::Route reliefRoute(std::int64_t reliefId);
platform::Route reliefFlowRoute(std::int64_t reliefId);

platform::Route sessionBuilderRoute();
platform::Route sessionLoadingRoute();
platform::Route sessionOverviewRoute();
platform::Route sessionsRoute();  // "minis"
platform::Route healthScoreRoute();
platform::Route dashboardRoute();  // "movement-health-dashboard"
platform::Route directoryRoute();
platform::Route sessionExercisesRoute();
platform::Route assessmentSeriesCompleteRoute(std::int64_t serieId);

}  // namespace kivo::components

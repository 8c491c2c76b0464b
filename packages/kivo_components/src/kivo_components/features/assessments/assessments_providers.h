#pragma once
// The holders of the assessment list (the catalogue itself, assessmentsProvider, is shared by
// the assessment features: assessment_common/assessments_catalogue.h).
//
//   assessmentsCounterProvider     (completed, total) over all entries; (0, 0) unless data
//   assessmentEntryOpenerProvider  the tap of a list entry: counts a started assessment,
//                                  then opens the single assessment or the series
//
// The screen's C++ side is AssessmentsPageModel (assessments_screens.h).

#include "kivo_components/features/assessment_common/assessments_catalogue.h"

#include "assessments_repository/assessments_repository.h"

#include "platform/record.h"
#include "state/container.h"

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <boost/describe.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivo::components {

struct AssessmentsCount {
    KIVO_RECORD(AssessmentsCount)
    int completed = 0;
    int total = 0;
    bool operator==(const AssessmentsCount&) const = default;
};
BOOST_DESCRIBE_STRUCT(AssessmentsCount, (), (completed, total))

// Entries marked complete and all entries, over every category (an entry that appears in
// several categories counts each time; a series counts once). Only settled data counts:
// loading, refreshing, reloading and errors give (0, 0).
AssessmentsCount countAssessments(const state::AsyncValue<AssessmentCategories>& value);

inline const state::Provider<AssessmentsCount> assessmentsCounterProvider{
    "assessmentsCounterProvider",
    [](state::Ref& ref) { return countAssessments(ref.watch(assessmentsProvider)); }};

// Where a tapped entry leads: "assessment" with its assessmentId, else "assessment-series"
// with its serieId, else nowhere (route "").
struct AssessmentEntryRoute {
    KIVO_RECORD(AssessmentEntryRoute)
    std::string route{};
    std::optional<std::int64_t> assessmentId{};
    std::optional<std::int64_t> serieId{};
    bool operator==(const AssessmentEntryRoute&) const = default;
};
BOOST_DESCRIBE_STRUCT(AssessmentEntryRoute, (), (route, assessmentId, serieId))

AssessmentEntryRoute assessmentEntryRoute(std::optional<std::int64_t> assessmentId,
                                          std::optional<std::int64_t> serieId);

// The route arguments of a target ({assessmentId} or {serieId}; empty for none).
QVariantMap routeArguments(const AssessmentEntryRoute& target);

// The list's tap action. Its state is the last target opened (route "" before any tap).
class AssessmentEntryOpener : public state::Notifier<AssessmentEntryRoute> {
public:
    AssessmentEntryRoute build() { return {}; }
    // Counts a started assessment whatever the entry, then pushes the entry's screen on the
    // module's navigator. Returns the route pushed ("" when the entry leads nowhere).
    QString open(std::optional<std::int64_t> assessmentId, std::optional<std::int64_t> serieId);
};

inline const state::NotifierProvider<AssessmentEntryOpener> assessmentEntryOpenerProvider{
    "assessmentEntryOpenerProvider"};


}  // namespace kivo::components

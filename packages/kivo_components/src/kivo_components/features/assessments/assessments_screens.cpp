#include "kivo_components/features/assessments/assessments_screens.h"

#include "kivo_components/routing/navigation_holders.h"

namespace kivo::components {

QString assessmentsCounterText(const AssessmentsCount& count) {
    return QStringLiteral("%1/%2 complete").arg(count.completed).arg(count.total);
}

AssessmentsPageModel::AssessmentsPageModel(QObject* parent) : ScreenModel(parent) {}

void AssessmentsPageModel::bind() {
    watch(assessmentsProvider, [this](const state::AsyncValue<AssessmentCategories>& value) {
        // Refreshing keeps the rows of the previous data on screen.
        if (const auto* categories = value.dataOrNull()) rows_.setRows(assessmentListRows(*categories));
        const auto next = state::asyncDisplay(value);
        if (next == display_) return;
        display_ = next;
        emit displayChanged();
    });
    watch(assessmentsCounterProvider, [this](const AssessmentsCount& count) {
        AssessmentsView next{.counterText = assessmentsCounterText(count)};
        if (next == view_) return;
        view_ = next;
        emit viewChanged();
    });
}

void AssessmentsPageModel::open(int row) {
    if (row < 0 || row >= rows_.count()) return;
    const AssessmentListRow& entry = rows_.rows()[std::size_t(row)];
    if (entry.isHeading) return;
    // A tap queued behind a stall lands here after the first one pushed its page: this page
    // is covered then, and the tap neither counts nor opens.
    if (!mayAct()) return;
    if (auto opener = notifier(assessmentEntryOpenerProvider.notifier()))
        opener->open(entry.assessmentId, entry.serieId);
}

}  // namespace kivo::components

#include "kivo_components/features/assessment_series/assessment_series.h"

#include "kivo_components/features/assessment_common/assessment_submission.h"
#include "kivo_components/features/assessment_common/assessments_catalogue.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/services/assessments_repository_provider.h"

#include "state/qml_bridge.h"

namespace kivo::components {

AssessmentSeriesState AssessmentSeries::build(const std::int64_t& serieId) {
    serieId_ = serieId;
    // The list's data of the moment, read once. Without the list alive there is none, and
    // reading would only start loading it.
    const state::Ref r = ref();
    std::vector<assessments::AssessmentCategory> categories;
    if (auto* container = r.container(); container && container->exists(assessmentsProvider)) {
        const auto list = r.read(assessmentsProvider);
        if (const auto* data = list.dataOrNull()) categories = *data;
    }
    return initialSeriesState(categories, serieId);
}

void AssessmentSeries::addAnswer(std::optional<std::string> value) {
    if (!value || !mounted()) return;
    setState(withAnswer(state(), *value));
}

void AssessmentSeries::setNextAssessment() {
    if (!mounted()) return;
    setState(nextQuestion(state()));
}

void AssessmentSeries::setPreviousAssessment() {
    if (!mounted()) return;
    setState(previousQuestion(state()));
}

QCoro::Task<> AssessmentSeries::pressAction() {
    auto keep = guard();
    if (!mounted()) co_return;
    switch (seriesAction(state())) {
    case SeriesAction::none: co_return;
    case SeriesAction::next: setNextAssessment(); co_return;
    case SeriesAction::submit: break;
    }
    co_await submitAnswers();
}

QCoro::Task<> AssessmentSeries::submitAnswers() {
    auto keep = guard();
    if (!mounted()) co_return;
    const AssessmentSeriesState s = state();
    // Never a second request while one runs, and never a partial or empty submission.
    // A run that succeeded is done: it is sent and counted once.
    if (s.status == FormSubmissionStatus::inProgress || s.status == FormSubmissionStatus::success ||
        s.totalQuestions <= 0 || !s.isValid())
        co_return;
    setState(s.copyWith({.status = FormSubmissionStatus::inProgress}));
    // The Ref, repository, user id and values live in this frame: the screen may go (and this
    // holder be disposed) while the request runs, and what follows the answer must still happen.
    const state::Ref r = ref();
    const api::AssessmentValues values = seriesValues(s);
    const bool submitted = co_await postAssessmentAnswers(r, values);
    if (!submitted) {
        update([](const AssessmentSeriesState& st) {
            return st.copyWith({.status = FormSubmissionStatus::failure});
        });
        co_return;
    }
    // Still mounted: the series screen is there to show the completion dialog over.
    const bool screenThere = mounted();
    update([](const AssessmentSeriesState& st) {
        return st.copyWith({.status = FormSubmissionStatus::success});
    });
    afterAssessmentSubmission(r);
    if (!screenThere) co_return;
    if (auto* nav = navigatorOf(r)) nav->push(assessmentSeriesCompleteRoute(serieId_));
}

void AssessmentSeries::back() {
    if (!mounted()) return;
    if (seriesBackCloses(state().currentNumberQuestion)) {
        leave();
        return;
    }
    setPreviousAssessment();
}

void AssessmentSeries::leave() {
    if (!mounted()) return;
    if (auto* nav = navigatorOf(ref())) nav->pop();
}

void AssessmentSeries::leaveCompletion() {
    if (!mounted()) return;
    auto* nav = navigatorOf(ref());
    if (!nav) return;
    const QString list = QLatin1String(route_names::kAssessments);
    if (nav->routeNames().contains(list)) {
        nav->popUntil(list);
        return;
    }
    nav->pop();  // the dialog
    nav->pop();  // the series screen
}

}  // namespace kivo::components

#include "kivo_components/features/assessment_series/series_screens.h"

#include "kivo_components/features/assessment_series/assessment_series.h"

#include "kivo_components/routing/navigation_holders.h"
#include "platform/record.h"

namespace kivo::components {

AssessmentSeriesView assessmentSeriesView(const AssessmentSeriesState& s) {
    AssessmentSeriesView v;
    v.questionTitle = seriesQuestionTitle(s.currentNumberQuestion, s.totalQuestions);
    v.question = QString::fromStdString(s.currentAssessment.label);
    v.actionText = seriesActionText(s.currentNumberQuestion, s.totalQuestions);
    v.actionEnabled = !s.currentAnswerQuestion.empty();
    v.answer = QString::fromStdString(s.currentAnswerQuestion);
    v.isEmpty = s.totalQuestions <= 0;
    v.identity = v.isEmpty ? QString() : QString::number(s.currentAssessment.id);
    v.status = toQml(s.status);
    return v;
}

AssessmentSeriesCompleteView assessmentSeriesCompleteView(const AssessmentSeriesState& s) {
    return {.title = QString::fromStdString(s.assessmentInfo.name).toUpper(),
            .imageUrl = QString::fromStdString(s.assessmentInfo.thumbnailUrl)};
}

// ---- AssessmentSeriesPageModel ----

void AssessmentSeriesPageModel::bind() {
    if (!id()) return;
    watch(assessmentSeriesProvider(*id()), [this](const AssessmentSeriesState& s) {
        const QVariantMap next = platform::toVariant(s.currentAssessment).toMap();
        if (next != assessment_) {
            assessment_ = next;
            emit assessmentChanged();
        }
        const auto v = assessmentSeriesView(s);
        if (v == view_) return;
        view_ = v;
        emit viewChanged();
    });
}

void AssessmentSeriesPageModel::addAnswer(const QString& value) {
    if (!id() || !mayAct()) return;
    if (auto run = notifier(assessmentSeriesProvider(*id()).notifier())) run->addAnswer(value.toStdString());
}

void AssessmentSeriesPageModel::pressAction() {
    if (!id() || !mayAct()) return;
    if (auto run = notifier(assessmentSeriesProvider(*id()).notifier())) run->pressAction();
}

void AssessmentSeriesPageModel::back() {
    if (!id() || !mayAct()) return;
    if (auto run = notifier(assessmentSeriesProvider(*id()).notifier())) run->back();
}

void AssessmentSeriesPageModel::leave() {
    if (!id() || !mayAct()) return;
    if (auto run = notifier(assessmentSeriesProvider(*id()).notifier())) run->leave();
}

// ---- AssessmentSeriesCompleteModel ----

void AssessmentSeriesCompleteModel::bind() {
    if (!id()) return;
    watch(assessmentSeriesProvider(*id()), [this](const AssessmentSeriesState& s) {
        const auto v = assessmentSeriesCompleteView(s);
        if (v == view_) return;
        view_ = v;
        emit viewChanged();
    });
}

void AssessmentSeriesCompleteModel::seeAll() {
    if (!id() || !mayAct()) return;
    if (auto run = notifier(assessmentSeriesProvider(*id()).notifier())) run->leaveCompletion();
}

}  // namespace kivo::components

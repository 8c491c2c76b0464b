#include "kivo_components/features/relief/relief_screens.h"

#include "kivo_components/features/assessment_common/assessment_by_id.h"
#include "kivo_components/features/prescriptions_common/prescriptions_providers.h"
#include "kivo_components/features/relief/relief_providers.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "state/variant.h"

namespace kivo::components {

ReliefFlowPageView reliefFlowPageView(const ReliefFlowView& view) {
    using From = relief::ReliefScreen;
    ReliefFlowPageView out;
    switch (view.screen) {
    case From::loading: out.screen = ReliefScreenKind::Loading; break;
    case From::error: out.screen = ReliefScreenKind::Error; break;
    case From::assessment: out.screen = ReliefScreenKind::Assessment; break;
    case From::prescription: out.screen = ReliefScreenKind::Prescription; break;
    case From::infographic: out.screen = ReliefScreenKind::Infographic; break;
    case From::success: out.screen = ReliefScreenKind::Success; break;
    }
    if (view.screen == From::assessment || view.screen == From::prescription)
        out.pageId = QString::number(view.pageId);
    return out;
}

// ---- ReliefPageModel ----

void ReliefPageModel::getStarted() {
    if (!id() || !mayAct()) return;
    if (auto* nav = navigatorOf(*container())) nav->push(reliefFlowRoute(*id()));
}

// ---- ReliefFlowPageModel ----

void ReliefFlowPageModel::bind() {
    if (!id()) return;
    watch(reliefFlowViewProvider(*id()), [this](const ReliefFlowView& v) {
        const ReliefFlowPageView next = reliefFlowPageView(v);
        if (next == view_) return;
        view_ = next;
        emit viewChanged();
    });
}

void ReliefFlowPageModel::submitAnswers(const QVariantMap& values) {
    if (!id() || view_.screen != ReliefScreenKind::Assessment || !mayAct()) return;
    if (auto flow = notifier(reliefFlowControllerProvider(*id()).notifier()))
        flow->fetchNextPage(state::fromVariant<platform::ordered_json>(QVariant(values)));
}

void ReliefFlowPageModel::next() {
    if (!id() || view_.screen != ReliefScreenKind::Prescription || !mayAct()) return;
    if (auto flow = notifier(reliefFlowControllerProvider(*id()).notifier())) flow->fetchNextPage();
}

void ReliefFlowPageModel::tryAnotherMove() {
    if (!id() || view_.screen != ReliefScreenKind::Success || !mayAct()) return;
    if (auto flow = notifier(reliefFlowControllerProvider(*id()).notifier())) flow->restart();
}

void ReliefFlowPageModel::leaveForNow() {
    if (!mayAct()) return;
    container()->read(closeModuleProvider)();
}

// ---- ReliefPageLoadModel ----

void ReliefPageLoadModel::setKind(ReliefScreenKind::Value kind) {
    if (kind == kind_) return;
    kind_ = kind;
    emit kindChanged();
    rebind();
}

void ReliefPageLoadModel::show(state::AsyncDisplay::Value display) {
    if (display == display_) return;
    display_ = display;
    emit displayChanged();
}

void ReliefPageLoadModel::bind() {
    const auto id = this->id();
    if (!id) return;
    if (kind_ == ReliefScreenKind::Assessment)
        watch(getAssessmentProvider(*id),
              [this](const state::AsyncValue<api::Assessment>& v) { show(state::asyncDisplay(v)); });
    else if (kind_ == ReliefScreenKind::Prescription)
        watch(getPrescribedExerciseProvider(*id),
              [this](const state::AsyncValue<prescriptions::PrescribedExercise>& v) {
                  show(state::asyncDisplay(v));
              });
}

}  // namespace kivo::components

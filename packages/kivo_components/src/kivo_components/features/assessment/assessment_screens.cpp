#include "kivo_components/features/assessment/assessment_screens.h"

#include "kivo_components/features/assessment/assessment_providers.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include <QPointer>

#include <chrono>

namespace kivo::components {

namespace {
constexpr auto kInfoSheetDelay = std::chrono::milliseconds(700);
}  // namespace

// ---- AssessmentPageModel ----

void AssessmentPageModel::bind() {
    const auto id = this->id();
    if (!id) return;
    watch(getAssessmentProvider(*id), [this](const state::AsyncValue<api::Assessment>& value) {
        const auto next = state::asyncDisplay(value);
        if (next == display_) return;
        display_ = next;
        emit displayChanged();
    });
    // Built once per page: opened by the host on this assessment, the page counts the start.
    if (opened_) return;
    opened_ = true;
    auto* nav = navigatorOf(*container());
    if (auto starter = notifier(assessmentStartProvider.notifier()))
        starter->pageOpened(*id, nav ? nav->depth() : 0);
}

// ---- AssessmentContentModel ----

AssessmentContentModel::~AssessmentContentModel() { unbind(); }

void AssessmentContentModel::setHasCustomAction(bool has) {
    if (has == hasCustomAction_) return;
    hasCustomAction_ = has;
    emit hasCustomActionChanged();
}

void AssessmentContentModel::bind() {
    if (!this->id()) return;
    const std::int64_t id = *this->id();
    watch(getAssessmentProvider(id), [this](const state::AsyncValue<api::Assessment>& value) {
        const QVariantMap next =
            value.dataOrNull() ? platform::toVariant(*value.dataOrNull()).toMap() : QVariantMap();
        if (next == assessment_) return;
        assessment_ = next;
        emit assessmentChanged();
    });
    watch(assessmentContentViewProvider(id), [this](const AssessmentContentView& v) {
        if (v == view_) return;
        view_ = v;
        emit viewChanged();
    });
    // A successful submission opens the completion dialog, once per success.
    listen(assessmentInputProvider(id).select(&AssessmentInputState::status),
           [this, id](FormSubmissionStatus before, FormSubmissionStatus now) {
               if (now != FormSubmissionStatus::success || before == now || hasCustomAction_) return;
               if (auto* nav = navigatorOf(*container())) nav->push(assessmentCompleteRoute(id));
           });
}

void AssessmentContentModel::addAnswer(const QString& value) {
    if (!id() || !mayAct()) return;
    if (auto input = notifier(assessmentInputProvider(*id()).notifier())) input->addAnswer(value.toStdString());
}

void AssessmentContentModel::act() {
    // Submitted once: the completion dialog is up, and the answers must not go out again.
    if (!id() || !view_.isValid || view_.status == FormSubmissionStatus::success) return;
    if (!mayAct()) return;
    if (hasCustomAction_) {
        emit customActionRequested(platform::toVariant(view_.mapValues).toMap());
        return;
    }
    if (auto input = notifier(assessmentInputProvider(*id()).notifier())) input->confirmAnswer();
}

void AssessmentContentModel::openInformation() {
    if (!id() || !isBound() || !mayAct()) return;
    infoTimer_.stop();  // opened by hand: the timed opening is no longer due
    if (auto* nav = navigatorOf(*container())) nav->push(assessmentInfoRoute(*id()));
}

void AssessmentContentModel::firstFrameShown() {
    if (firstFrame_ || assessment_.isEmpty()) return;
    firstFrame_ = true;
    emit firstFrameSeen();
    if (!view_.hasVideo || !isBound()) return;
    // The sheet belongs to this page: it opens only while the page is the top route, and
    // leaving or covering the page before the delay ends cancels it for good.
    platform::Navigator* nav = navigatorOf(*container());
    infoRoute_ = routeIdOf(this);
    if (nav && infoRoute_ != 0 && !nav->isTopRoute(infoRoute_)) return;
    infoTimer_.setSingleShot(true);
    infoTimer_.setInterval(kInfoSheetDelay);
    connect(&infoTimer_, &QTimer::timeout, this, &AssessmentContentModel::openTimedInformation,
            Qt::UniqueConnection);
    if (nav && infoRoute_ != 0) {
        connect(nav, &platform::Navigator::routesChanged, this, [this, nav = QPointer(nav)] {
            if (nav && !nav->isTopRoute(infoRoute_)) infoTimer_.stop();
        });
    }
    infoTimer_.start();
}

void AssessmentContentModel::openTimedInformation() {
    if (!id() || !isBound()) return;
    platform::Navigator* nav = navigatorOf(*container());
    if (!nav) return;
    if (infoRoute_ != 0 && !nav->isTopRoute(infoRoute_)) return;
    nav->push(assessmentInfoRoute(*id()));
}

// ---- AssessmentInfoModel ----

void AssessmentInfoModel::bind() {
    const auto id = this->id();
    if (!id) return;
    watch(getAssessmentProvider(*id), [this](const state::AsyncValue<api::Assessment>& value) {
        const auto next = value.dataOrNull() ? assessmentInfoView(*value.dataOrNull()) : AssessmentInfoView{};
        if (next == view_) return;
        view_ = next;
        emit viewChanged();
    });
}

void AssessmentInfoModel::close() {
    if (closed_ || !isBound() || !mayAct()) return;
    closed_ = true;
    if (auto* nav = navigatorOf(*container())) nav->pop();
}

// ---- AssessmentCompleteModel ----

void AssessmentCompleteModel::bind() {
    const auto id = this->id();
    if (!id) return;
    watch(assessmentCompleteViewProvider(*id), [this](const AssessmentCompleteView& v) {
        if (v == view_) return;
        view_ = v;
        emit viewChanged();
    });
}

void AssessmentCompleteModel::allDone() {
    if (!isBound() || !view_.showAllDone || !mayAct()) return;
    read(closeModuleProvider)();
}

void AssessmentCompleteModel::seeAll() {
    if (!isBound() || !mayAct()) return;
    if (auto* nav = navigatorOf(*container())) nav->popUntil(QLatin1String(route_names::kAssessments));
}

void AssessmentCompleteModel::continueToNext() {
    if (!isBound() || !view_.showContinue() || !mayAct()) return;
    const std::int64_t next = *view_.nextAssessmentId;
    auto* nav = navigatorOf(*container());
    if (!nav) return;
    if (auto starter = notifier(assessmentStartProvider.notifier())) starter->start();
    nav->pop();  // the dialog
    nav->replace(assessmentRoute(next));
}

}  // namespace kivo::components

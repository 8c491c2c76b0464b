#include "kivo_components/features/health_score/health_score_screens.h"

#include "kivo_components/features/health_score/health_score_controller.h"

namespace kivo::components {

using health_score::HealthScoreState;

void HealthScorePageModel::bind() {
    watch(healthScoreControllerProvider, [this](const state::AsyncValue<HealthScoreState>& value) {
        const auto next = state::asyncDisplay(value);
        if (next == display_) return;
        display_ = next;
        emit displayChanged();
    });
}

HealthScoreContentModel::~HealthScoreContentModel() { unbind(); }

void HealthScoreContentModel::bind() {
    watch(healthScoreControllerProvider, [this](const state::AsyncValue<HealthScoreState>& value) {
        if (const HealthScoreState* data = value.dataOrNull()) show(*data);
    });
}

void HealthScoreContentModel::show(const HealthScoreState& state) {
    state_ = state;
    auto next = healthScoreView(state_, seeAll_);
    if (next == view_) return;
    view_ = std::move(next);
    emit viewChanged();
}

void HealthScoreContentModel::toggleSeeAll() {
    if (!isBound() || !view_.showToggle) return;
    seeAll_ = !seeAll_;
    // The layout changes at once; the list follows when the controller has replaced it.
    show(state_);
    if (auto controller = notifier(healthScoreControllerProvider.notifier())) controller->setList(seeAll_);
}

}  // namespace kivo::components

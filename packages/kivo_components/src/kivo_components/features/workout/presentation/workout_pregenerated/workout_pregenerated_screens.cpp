#include "kivo_components/features/workout/presentation/workout_pregenerated/workout_pregenerated_screens.h"

#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include <algorithm>

namespace kivo::components {

SessionsPageModel::~SessionsPageModel() { unbind(); }

void SessionsPageModel::bind() {
    watch(workoutPregeneratedControllerProvider,
          [this](const state::AsyncValue<workout::WorkoutPregeneratedState>& value) {
              const auto next = state::asyncDisplay(value);
              if (const auto* data = value.dataOrNull()) {
                  auto nextView = workoutPregeneratedView(*data);
                  if (nextView != view_) {
                      view_ = std::move(nextView);
                      emit viewChanged();
                  }
              }
              if (next == display_) return;
              display_ = next;
              emit displayChanged();
          });
}

bool SessionsPageModel::lists(const QString& templateId) const {
    auto has = [&](const QList<WorkoutTileView>& tiles) {
        return std::any_of(tiles.begin(), tiles.end(), [&](const WorkoutTileView& t) {
            return t.templateId == templateId;
        });
    };
    if (has(view_.workouts) || has(view_.recommended)) return true;
    return std::any_of(view_.categories.begin(), view_.categories.end(), [&](const WorkoutSectionView& c) {
        return has(c.workouts);
    });
}

void SessionsPageModel::open(const QString& templateId) {
    if (!isBound() || display_ != state::AsyncDisplay::Data || !lists(templateId)) return;
    const std::optional<std::int64_t> id = state::parseId(templateId);
    if (!id) return;
    // Only from the top: a second tap while the generation slides in opens nothing more.
    if (!mayAct()) return;
    auto* nav = navigatorOf(*container());
    if (!nav) return;
    if (auto selected = notifier(selectedWorkoutIdProvider.notifier())) selected->set(*id);
    nav->push(sessionLoadingRoute());
}

}  // namespace kivo::components

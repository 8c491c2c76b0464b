#include "kivo_components/features/workout/presentation/workout_pregenerated/workout_pregenerated_controller.h"

#include "workout_repository/workout_limits.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/workout_repository_provider.h"
#include "kivo_components/utils/text_helpers.h"

#include "kivo_api/json_read.h"

#include <string>

namespace kivo::workout {

std::vector<WorkoutCategory> readWorkoutCategories(const std::optional<ordered_json>& categories) {
    if (!categories || categories->is_null()) return {};
    if (categories->is_array() && static_cast<std::int64_t>(categories->size()) > kMaxWorkoutCategories)
        throw WorkoutLimitError("The host configured " + std::to_string(categories->size()) +
                                " workout categories; at most " +
                                std::to_string(kMaxWorkoutCategories) + " are shown");
    return api::json::readArray<WorkoutCategory>(*categories, "workout_categories");
}

WorkoutPregeneratedState groupPregeneratedWorkouts(const std::vector<WorkoutCategory>& categories,
                                                   std::vector<WorkoutTemplate> recommended,
                                                   std::vector<WorkoutTemplate> all) {
    WorkoutPregeneratedState state;
    state.recommendedWorkouts = std::move(recommended);
    if (categories.empty()) {
        // The grid alone is shown: the recommended list is not.
        if (static_cast<std::int64_t>(all.size()) > kMaxSessionsScreenTiles)
            throw WorkoutLimitError("The sessions screen would show more than " +
                                    std::to_string(kMaxSessionsScreenTiles) + " sessions");
        state.workouts = std::move(all);
        return state;
    }
    // A template may join every category: the tiles are counted as they are made.
    auto tiles = static_cast<std::int64_t>(state.recommendedWorkouts.size());
    const auto tooMany = [] {
        return WorkoutLimitError("The sessions screen would show more than " +
                                 std::to_string(kMaxSessionsScreenTiles) + " sessions");
    };
    if (tiles > kMaxSessionsScreenTiles) throw tooMany();
    for (const auto& category : categories) {
        WorkoutCategory filled{.name = category.name, .tags = category.tags, .workoutTemplates = {}};
        for (const auto& t : all)
            if (components::elementsAppearInBothList(t.tags, category.tags)) {
                if (++tiles > kMaxSessionsScreenTiles) throw tooMany();
                filled.workoutTemplates.push_back(t);
            }
        if (!filled.workoutTemplates.empty()) state.categoriesWithWorkouts.push_back(std::move(filled));
    }
    return state;
}

}  // namespace kivo::workout

namespace kivo::components {

QCoro::Task<workout::WorkoutPregeneratedState> WorkoutPregeneratedController::build() {
    // Everything this build needs lives in its own frame: the handle and the repository.
    const state::Ref ref = this->ref();
    const std::string userId = ref.watch(moduleKeysManagerProvider.select(&ModuleKeys::userId));
    const std::optional<ordered_json> configured =
        ref.watch(moduleKeysManagerProvider.select(&ModuleKeys::workoutCategories));
    const WorkoutRepositoryPtr repository = ref.watch(workoutRepositoryProvider);
    // A category the host wrote wrongly fails the screen before anything is asked.
    const std::vector<workout::WorkoutCategory> categories = workout::readWorkoutCategories(configured);

    std::vector<workout::WorkoutTemplate> recommended =
        co_await repository->getPregeneratedWorkouts(userId, std::string("recommended"));
    if (!ref.mounted()) throw state::DisposedError("the sessions screen was left or rebuilt");
    std::vector<workout::WorkoutTemplate> all = co_await repository->getPregeneratedWorkouts(userId, std::nullopt);
    workout::WorkoutPregeneratedState result =
        workout::groupPregeneratedWorkouts(categories, std::move(recommended), std::move(all));
    co_return result;
}

}  // namespace kivo::components

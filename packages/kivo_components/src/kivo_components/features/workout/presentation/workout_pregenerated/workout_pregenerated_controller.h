#pragma once
// The ready-made sessions of the screen "minis": workoutPregeneratedControllerProvider (async
// notifier, auto-dispose) asks the workout repository for the user's templates tagged
// "recommended", then for all of them, and groups them by the workout categories the host
// configured (a template joins every category that shares one of its tags, exactly).

#include "workout_repository/workout_models.h"

#include "platform/record.h"
#include "state/container.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kivo::workout {

struct WorkoutPregeneratedState {
    KIVO_RECORD(WorkoutPregeneratedState)
    std::vector<WorkoutTemplate> recommendedWorkouts{};
    std::vector<WorkoutCategory> categoriesWithWorkouts{};  // only those with a template
    std::vector<WorkoutTemplate> workouts{};  // all offered; empty once a category is configured

    bool operator==(const WorkoutPregeneratedState&) const = default;
};
BOOST_DESCRIBE_STRUCT(WorkoutPregeneratedState, (),
                      (recommendedWorkouts, categoriesWithWorkouts, workouts))

// The host's "workout_categories" (absent counts as none), in order. Throws
// api::JsonReadError for a value that is not a list of objects each with a text "name", and
// WorkoutLimitError for more than kMaxWorkoutCategories of them.
std::vector<WorkoutCategory> readWorkoutCategories(const std::optional<ordered_json>& categories);

// The state from the configured categories and the two lists, in the order of `all`. The
// templates that the host gave a category are replaced by the matches. Throws
// WorkoutLimitError when the screen would show more than kMaxSessionsScreenTiles sessions.
WorkoutPregeneratedState groupPregeneratedWorkouts(const std::vector<WorkoutCategory>& categories,
                                                   std::vector<WorkoutTemplate> recommended,
                                                   std::vector<WorkoutTemplate> all);

}  // namespace kivo::workout

namespace kivo::components {

class WorkoutPregeneratedController : public state::AsyncNotifier<workout::WorkoutPregeneratedState> {
public:
    QCoro::Task<workout::WorkoutPregeneratedState> build();
};

inline const state::AsyncNotifierProvider<WorkoutPregeneratedController>
    workoutPregeneratedControllerProvider{"workoutPregeneratedControllerProvider"};

}  // namespace kivo::components

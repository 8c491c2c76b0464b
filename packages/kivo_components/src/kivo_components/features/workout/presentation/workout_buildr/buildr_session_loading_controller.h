#pragma once
// The generation of a workout: buildrSessionLoadingControllerProvider (async notifier,
// auto-dispose) waits two seconds, drops the builder's answers, then asks the backend for a
// workout from the chosen template (selectedWorkoutIdProvider) or, without one, from the
// builder's answers. totalWorkoutExercisesCountProvider counts the exercises of that workout.
//
// The wait is a holder (workoutGenerationWaitProvider) so that tests replace it. Leaving the
// generation during the wait ends it there: no request is sent and the answers stay.

#include "workout_repository/workout_models.h"

#include "kivo_components/services/clock_provider.h"

#include "platform/timing/clock.h"
#include "state/container.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace kivo::components {

inline constexpr std::chrono::milliseconds kWorkoutGenerationWait{2000};

using GenerationWait = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

// Waits on an alarm of `clock` (the module's clockProvider, a manual one in tests); the
// waiting frame goes on from the event loop.
GenerationWait generationWaitOn(std::shared_ptr<platform::Clock> clock);

inline const state::Provider<GenerationWait> workoutGenerationWaitProvider{
    "workoutGenerationWaitProvider",
    [](state::Ref& ref) { return generationWaitOn(ref.read(clockProvider)); },
    {.keepAlive = true}};

class BuildrSessionLoadingController : public state::AsyncNotifier<workout::Workout> {
public:
    QCoro::Task<workout::Workout> build();
};

inline const state::AsyncNotifierProvider<BuildrSessionLoadingController>
    buildrSessionLoadingControllerProvider{"buildrSessionLoadingControllerProvider"};

std::int64_t buildTotalWorkoutExercisesCount(state::Ref& ref);

inline const state::Provider<std::int64_t> totalWorkoutExercisesCountProvider{
    "totalWorkoutExercisesCountProvider", buildTotalWorkoutExercisesCount};

}  // namespace kivo::components

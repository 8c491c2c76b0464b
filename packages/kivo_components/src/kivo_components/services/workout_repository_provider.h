#pragma once
// The workouts' repository, kept for the module's life. Each operation takes the envelope
// client of its moment (envelopeClientProvider), so it follows new module keys.

#include "workout_repository/workout_repository.h"

#include "state/container.h"

#include <memory>

namespace kivo::components {

using WorkoutRepositoryPtr = std::shared_ptr<const workout::IWorkoutRepository>;

WorkoutRepositoryPtr buildWorkoutRepository(state::Ref& ref);

inline const state::Provider<WorkoutRepositoryPtr> workoutRepositoryProvider{
    "workoutRepositoryProvider", buildWorkoutRepository, {.keepAlive = true}};

}  // namespace kivo::components

#pragma once
// The workout session: workoutSessionControllerProvider (notifier, auto-dispose) plays the
// generated workout (read once from buildrSessionLoadingControllerProvider when the session
// starts) as phase, coming-up, exercise and completion screens. Every operation publishes at
// most one state; `handle` applies the session's transition table to a screen event.

#include "kivo_components/features/workout/presentation/workout_exercise/workout_session.h"

#include "state/container.h"

#include <stdexcept>

namespace kivo::components {

// The session cannot start: no generated workout, or one without a single exercise to play.
class WorkoutSessionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WorkoutSessionController : public state::Notifier<workout::WorkoutSessionState> {
public:
    // The phase screen of the first block. Throws WorkoutSessionError.
    workout::WorkoutSessionState build();

    // ("Excercices" is the product's own spelling.)
    void setWorkoutExcercices();
    void setNextExercise();
    void setPreviousExercise();
    void showPhase();
    void showComingUp();
    void showExercise();
    // Publishes the completion, then counts a completed workout.
    void showSuccess();

    // The call the event makes in the current state, applied; the page's own part (closing)
    // is returned for the screen to carry out.
    workout::SessionCall handle(workout::SessionEvent event);

    const workout::WorkoutSession& session() const { return session_; }

private:
    void publish(workout::WorkoutSessionState next);
    workout::WorkoutSession session_;
};

inline const state::NotifierProvider<WorkoutSessionController> workoutSessionControllerProvider{
    "workoutSessionControllerProvider"};

}  // namespace kivo::components

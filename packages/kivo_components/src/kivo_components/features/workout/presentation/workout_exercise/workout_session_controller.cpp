#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_controller.h"

#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_loading_controller.h"
#include "workout_repository/workout_limits.h"
#include "kivo_components/services/usage_data_manager.h"

namespace kivo::components {

using workout::SessionCall;

workout::WorkoutSessionState WorkoutSessionController::build() {
    const state::Ref r = ref();
    // Read once, never watched; reading a generation that does not exist would start one.
    if (!r.container() || !r.container()->exists(buildrSessionLoadingControllerProvider))
        throw WorkoutSessionError("No generated workout to play");
    const auto generated = r.read(buildrSessionLoadingControllerProvider);
    const auto* workout = generated.dataOrNull();
    if (!workout) throw WorkoutSessionError("No generated workout to play");
    try {
        session_ = workout::startSession(*workout);
    } catch (const workout::WorkoutLimitError& e) {
        throw WorkoutSessionError(e.what());
    }
    if (!session_.started()) throw WorkoutSessionError("This workout has no exercises to play");
    return workout::phaseState(session_);
}

void WorkoutSessionController::publish(workout::WorkoutSessionState next) {
    if (mounted()) setState(std::move(next));
}

void WorkoutSessionController::setWorkoutExcercices() {
    session_ = workout::setWorkoutExcercices(session_);
}

void WorkoutSessionController::setNextExercise() {
    auto move = workout::nextExercise(session_);
    if (!move) return;
    session_ = std::move(move->session);
    publish(std::move(move->state));
}

void WorkoutSessionController::setPreviousExercise() {
    auto move = workout::previousExercise(session_);
    if (!move) return;
    session_ = std::move(move->session);
    publish(std::move(move->state));
}

void WorkoutSessionController::showPhase() {
    if (session_.started()) publish(workout::phaseState(session_));
}

void WorkoutSessionController::showComingUp() {
    if (session_.started()) publish(workout::comingUpState(session_));
}

void WorkoutSessionController::showExercise() {
    if (session_.started()) publish(workout::exerciseState(session_));
}

void WorkoutSessionController::showSuccess() {
    if (!session_.started() || !mounted()) return;
    publish(workout::completeState(session_));
    ref().read(usageDataManagerProvider.notifier()).incrementWorkoutsCompleted();
}

SessionCall WorkoutSessionController::handle(workout::SessionEvent event) {
    if (!mounted() || !session_.started()) return SessionCall::none;
    const SessionCall call = workout::sessionCallFor(state(), session_, event);
    switch (call) {
    case SessionCall::showComingUp: showComingUp(); break;
    case SessionCall::showExercise: showExercise(); break;
    case SessionCall::showPhase: showPhase(); break;
    case SessionCall::setNextExercise: setNextExercise(); break;
    case SessionCall::setPreviousExercise: setPreviousExercise(); break;
    case SessionCall::showSuccess: showSuccess(); break;
    case SessionCall::none:
    case SessionCall::closeSession:
    case SessionCall::closeSessionAndOverview: break;
    }
    return call;
}

}  // namespace kivo::components

#include "kivo_components/features/workout/presentation/workout_exercise/workout_session.h"

#include "workout_repository/workout_limits.h"

namespace kivo::workout {

namespace {

// Blocks are known by name only: the first block of that name counts.
void lookUpBlock(WorkoutSession& s) {
    const auto& blocks = s.workout.workoutTemplateBody.workoutBlocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (s.currentExercise && s.currentExercise->blockName == blocks[i].blockName) {
            s.currentNumberBlock = static_cast<std::int64_t>(i) + 1;
            s.currentWorkoutBloc = blocks[i];
            return;
        }
    }
}

}  // namespace

WorkoutSession startSession(const Workout& workout) {
    WorkoutSession s;
    s.workout = workout;
    s.totalBlocks = static_cast<std::int64_t>(workout.workoutTemplateBody.workoutBlocks.size());
    return setWorkoutExcercices(std::move(s));
}

WorkoutSession setWorkoutExcercices(WorkoutSession s) {
    std::vector<WorkoutExercise> sequence;
    const auto& blocks = s.workout.workoutTemplateBody.workoutBlocks;
    // Counted before anything is copied: the rounds multiply the exercises.
    const std::int64_t length = sessionLength(s.workout.workoutTemplateBody);
    if (length > kMaxSessionExercises)
        throw WorkoutLimitError("The workout expands to more than " +
                                std::to_string(kMaxSessionExercises) + " exercises");
    sequence.reserve(static_cast<std::size_t>(length));
    for (const auto& block : blocks)
        for (std::int64_t round = 0; round < block.numberOfRepetitions; ++round)
            for (const auto& exercise : block.workoutExercises)
                sequence.push_back(exercise.withBlockName(block.blockName));
    s.workoutExercises = std::move(sequence);
    if (s.workoutExercises.empty()) return s;

    s.totalExercises = static_cast<std::int64_t>(s.workoutExercises.size());
    s.currentWorkoutBloc = blocks.front();
    s.currentNumberBlock = 1;
    s.currentExercise = s.workoutExercises.front();
    s.currentExerciseIndex = 0;
    s.currentNumberExercise = 1;
    s.movesToGo = s.totalExercises - 1;
    return s;
}

std::optional<SessionMove> nextExercise(const WorkoutSession& current) {
    const auto size = static_cast<std::int64_t>(current.workoutExercises.size());
    if (!current.started() || current.currentExerciseIndex + 1 >= size) return std::nullopt;
    WorkoutSession s = current;
    const WorkoutExercise& next = s.workoutExercises[static_cast<std::size_t>(s.currentExerciseIndex + 1)];
    const bool blockChanged = next.blockName != s.currentExercise->blockName;
    s.currentExercise = next;
    s.currentExerciseIndex += 1;
    lookUpBlock(s);
    s.currentNumberExercise += 1;
    s.movesToGo = s.totalExercises - s.currentNumberExercise;
    WorkoutSessionState state = blockChanged ? phaseState(s) : comingUpState(s);
    return SessionMove{std::move(s), std::move(state)};
}

std::optional<SessionMove> previousExercise(const WorkoutSession& current) {
    if (!current.started() || current.currentExerciseIndex - 1 < 0) return std::nullopt;
    WorkoutSession s = current;
    s.currentExercise = s.workoutExercises[static_cast<std::size_t>(s.currentExerciseIndex - 1)];
    s.currentExerciseIndex -= 1;
    lookUpBlock(s);
    s.currentNumberExercise -= 1;
    s.movesToGo = s.totalExercises - s.currentNumberExercise;
    WorkoutSessionState state = exerciseState(s);
    return SessionMove{std::move(s), std::move(state)};
}

WorkoutSessionState phaseState(const WorkoutSession& s) {
    return ShowPhase{kSessionCountdownSeconds, s.currentNumberBlock, s.totalBlocks,
                     s.currentWorkoutBloc.value_or(WorkoutBlock{})};
}

WorkoutSessionState comingUpState(const WorkoutSession& s) {
    return ComingUp{kSessionCountdownSeconds, s.currentExercise.value_or(WorkoutExercise{}),
                    s.workout, s.currentNumberExercise, s.totalExercises};
}

WorkoutSessionState exerciseState(const WorkoutSession& s) {
    return ShowExercise{s.currentExercise.value_or(WorkoutExercise{}),
                        s.workout,
                        s.movesToGo,
                        s.currentNumberExercise,
                        s.totalExercises,
                        s.currentWorkoutBloc ? s.currentWorkoutBloc->blockName : std::string{}};
}

WorkoutSessionState completeState(const WorkoutSession& s) {
    return SessionComplete{kSessionCountdownSeconds, s.workout, s.totalExercises};
}

SessionCall sessionCallFor(const WorkoutSessionState& state, const WorkoutSession& session,
                           SessionEvent event) {
    const bool forward = event == SessionEvent::timer || event == SessionEvent::next;
    if (state.is<ShowPhase>()) {
        if (forward) return SessionCall::showComingUp;
        if (event == SessionEvent::back)
            return session.currentNumberBlock <= 1 ? SessionCall::closeSession
                                                   : SessionCall::setPreviousExercise;
        return SessionCall::none;
    }
    if (state.is<ComingUp>()) {
        if (forward) return SessionCall::showExercise;
        if (event == SessionEvent::back)
            return session.currentNumberExercise <= 1 ? SessionCall::showPhase
                                                      : SessionCall::setPreviousExercise;
        return SessionCall::none;
    }
    if (state.is<ShowExercise>()) {
        if (forward)
            return session.movesToGo > 0 ? SessionCall::setNextExercise : SessionCall::showSuccess;
        if (event == SessionEvent::previous && session.currentNumberExercise > 1)
            return SessionCall::setPreviousExercise;
        return SessionCall::none;
    }
    return event == SessionEvent::close ? SessionCall::closeSessionAndOverview : SessionCall::none;
}

}  // namespace kivo::workout

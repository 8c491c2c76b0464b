#pragma once
// A workout session as a value: the workout expanded into one flat sequence of exercises and
// the position in it, with the moves as plain functions (WorkoutSessionController applies
// them) and the session's transition table (which call a screen event makes).

#include "workout_repository/workout_models.h"
#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_state.h"

#include <boost/describe.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace kivo::workout {

// Every countdown the session publishes starts at this many seconds.
inline constexpr std::int64_t kSessionCountdownSeconds = 5;

struct WorkoutSession {
    KIVO_RECORD(WorkoutSession)
    Workout workout{};
    std::vector<WorkoutExercise> workoutExercises{};  // the flat sequence
    std::int64_t totalExercises = 0;
    std::int64_t totalBlocks = 0;
    std::int64_t currentExerciseIndex = 0;   // 0-based
    std::int64_t currentNumberExercise = 0;  // 1-based
    std::int64_t movesToGo = 0;              // exercises after the current one
    std::int64_t currentNumberBlock = 0;     // 1-based
    // Absent while the sequence is empty.
    std::optional<WorkoutExercise> currentExercise{};
    std::optional<WorkoutBlock> currentWorkoutBloc{};  // sic

    bool started() const { return currentExercise.has_value() && currentWorkoutBloc.has_value(); }
    bool operator==(const WorkoutSession&) const = default;
};
BOOST_DESCRIBE_STRUCT(WorkoutSession, (),
                      (workout, workoutExercises, totalExercises, totalBlocks,
                       currentExerciseIndex, currentNumberExercise, movesToGo, currentNumberBlock,
                       currentExercise, currentWorkoutBloc))

// The session of a workout: totalBlocks, then setWorkoutExcercices.
WorkoutSession startSession(const Workout& workout);

// The expansion: block by block, numberOfRepetitions rounds of the block's exercises (a
// circuit), each copy named after its block; the position at the first exercise and the
// first block of the body. An empty sequence sets nothing else. A workout that would expand
// past kMaxSessionExercises throws WorkoutLimitError before anything is copied.
// ("Excercices" is the product's own spelling.)
WorkoutSession setWorkoutExcercices(WorkoutSession session);

// A move and what it publishes.
struct SessionMove {
    WorkoutSession session;
    WorkoutSessionState state;
};

// One exercise forward: the next block's phase screen when the block name changes, else the
// coming-up screen. Absent on the last exercise.
std::optional<SessionMove> nextExercise(const WorkoutSession& session);
// One exercise back, shown directly. Absent on the first exercise.
std::optional<SessionMove> previousExercise(const WorkoutSession& session);

// The states for the current position (the session must be started).
WorkoutSessionState phaseState(const WorkoutSession& session);
WorkoutSessionState comingUpState(const WorkoutSession& session);
WorkoutSessionState exerciseState(const WorkoutSession& session);
WorkoutSessionState completeState(const WorkoutSession& session);

// Screen events: a countdown reaching zero, the forward arrow ("next" on the phase and
// coming-up screens, "forward" on the exercise screen), the back arrow, the exercise screen's
// double tap on "previous", and the completion screen's close.
enum class SessionEvent { timer, next, back, previous, close };
BOOST_DESCRIBE_ENUM(SessionEvent, timer, next, back, previous, close)

// What an event does in a state.
enum class SessionCall {
    none,
    showComingUp,
    showExercise,
    showPhase,
    setNextExercise,
    setPreviousExercise,
    showSuccess,
    closeSession,             // the session page closes
    closeSessionAndOverview,  // the session page and the overview under it close
};
BOOST_DESCRIBE_ENUM(SessionCall, none, showComingUp, showExercise, showPhase, setNextExercise,
                    setPreviousExercise, showSuccess, closeSession, closeSessionAndOverview)

SessionCall sessionCallFor(const WorkoutSessionState& state, const WorkoutSession& session,
                           SessionEvent event);

}  // namespace kivo::workout

#include "workout_repository/workout_limits.h"

namespace kivo::workout {

std::int64_t sessionLength(const WorkoutTemplateBody& body) {
    std::int64_t total = 0;
    for (const auto& block : body.workoutBlocks) {
        if (block.numberOfRepetitions <= 0 || block.workoutExercises.empty()) continue;
        const auto perRound = static_cast<std::int64_t>(block.workoutExercises.size());
        // Either factor past the session limit makes the product exceed it as well.
        if (block.numberOfRepetitions > kMaxSessionExercises || perRound > kMaxSessionExercises)
            return kMaxSessionExercises + 1;
        total += block.numberOfRepetitions * perRound;
        if (total > kMaxSessionExercises) return kMaxSessionExercises + 1;
    }
    return total;
}

void checkWorkoutLimits(const Workout& workout) {
    const auto& blocks = workout.workoutTemplateBody.workoutBlocks;
    if (static_cast<std::int64_t>(blocks.size()) > kMaxBlocksPerWorkout)
        throw WorkoutLimitError("The workout has " + std::to_string(blocks.size()) +
                                " blocks; at most " + std::to_string(kMaxBlocksPerWorkout) +
                                " are played");
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto& block = blocks[i];
        const std::string which = "Block " + std::to_string(i + 1);
        if (static_cast<std::int64_t>(block.workoutExercises.size()) > kMaxExercisesPerBlock)
            throw WorkoutLimitError(which + " has " +
                                    std::to_string(block.workoutExercises.size()) +
                                    " exercises; at most " +
                                    std::to_string(kMaxExercisesPerBlock) + " are played");
        if (block.numberOfRepetitions > kMaxRoundsPerBlock)
            throw WorkoutLimitError(which + " has " +
                                    std::to_string(block.numberOfRepetitions) +
                                    " rounds; at most " + std::to_string(kMaxRoundsPerBlock) +
                                    " are played");
    }
    if (sessionLength(workout.workoutTemplateBody) > kMaxSessionExercises)
        throw WorkoutLimitError("The workout expands to more than " +
                                std::to_string(kMaxSessionExercises) + " exercises");
}

}  // namespace kivo::workout

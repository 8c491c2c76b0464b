#pragma once
// Small workouts for the workout tests.

#include "workout_repository/workout_models.h"

#include "wire_json.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kivo::workout {

// The envelope every fixture's answer comes in.
using kivo::test::wire::successEnvelope;

// An exercise named `name` (its data's name; the id from the name's first letter).
inline WorkoutExercise exerciseNamed(const std::string& name, std::int64_t duration = 30) {
    WorkoutExercise e;
    e.duration = duration;
    e.isTimed = true;
    e.exerciseId = name.empty() ? 0 : name[0];
    e.exerciseType = "timed";
    e.exerciseData.id = e.exerciseId;
    e.exerciseData.name = name;
    return e;
}

struct BlockSpec {
    std::string name;
    std::int64_t repetitions;
    std::vector<std::string> exercises;
};

inline Workout workoutOf(std::initializer_list<BlockSpec> blocks) {
    Workout w;
    w.id = 1;
    w.partnerId = 1;
    w.workoutTemplateBody.workoutName = "Test Session";
    w.workoutTemplateBody.workoutDuration = 20;
    for (const auto& block : blocks) {
        WorkoutBlock b;
        b.blockName = block.name;
        b.numberOfRepetitions = block.repetitions;
        for (const auto& e : block.exercises) b.workoutExercises.push_back(exerciseNamed(e));
        w.workoutTemplateBody.workoutBlocks.push_back(std::move(b));
    }
    return w;
}

inline ordered_json sampleWorkoutJson() {
    return workoutOf({{"Warm Up", 1, {"march", "circles", "reach"}}, {"Main Set", 3, {"squat", "lunge"}}})
        .toJson();
}

}  // namespace kivo::workout

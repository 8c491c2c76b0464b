#pragma once
// How much of a generated workout the module plays. A session is the blocks' exercises
// repeated round after round, so the counts multiply: each is bounded on its own and the
// expansion as a whole, before anything is copied. Real workouts have a handful of blocks,
// under ten exercises each and a few rounds; the limits leave ample room above that.

#include "workout_repository/workout_models.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kivo::workout {

inline constexpr std::int64_t kMaxBlocksPerWorkout = 100;
inline constexpr std::int64_t kMaxExercisesPerBlock = 200;
inline constexpr std::int64_t kMaxRoundsPerBlock = 100;
// Exercises of the whole session after the rounds are expanded (some 8 hours at 30 s each).
inline constexpr std::int64_t kMaxSessionExercises = 1000;

// The ready-made sessions screen: the host's workout categories, and the tiles and rows of
// all its sections together (a template shown in several categories counts once per tile).
inline constexpr std::int64_t kMaxWorkoutCategories = 100;
inline constexpr std::int64_t kMaxSessionsScreenTiles = 20000;

// A workout's nominal length in minutes as the screens show it: held within 0 ... one day
// (a negative length from the wire shows 0, a longer one a day).
inline constexpr std::int64_t kMaxShownMinutes = 24 * 60;
constexpr std::int64_t shownMinutes(std::int64_t fromWire) {
    return fromWire < 0 ? 0 : fromWire > kMaxShownMinutes ? kMaxShownMinutes : fromWire;
}

class WorkoutLimitError : public std::runtime_error {
public:
    explicit WorkoutLimitError(const std::string& message) : std::runtime_error(message) {}
};

// Number of exercises the expansion makes (blocks with no or negative rounds add nothing),
// counted without overflow and without expanding; stops counting past kMaxSessionExercises.
std::int64_t sessionLength(const WorkoutTemplateBody& body);

// Throws WorkoutLimitError naming the first count beyond its limit.
void checkWorkoutLimits(const Workout& workout);

}  // namespace kivo::workout

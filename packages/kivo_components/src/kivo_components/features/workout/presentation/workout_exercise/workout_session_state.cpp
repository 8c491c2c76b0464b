#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_state.h"

namespace kivo::workout {

const char* WorkoutSessionState::kindName() const {
    static constexpr const char* names[] = {"showPhase", "comingUp", "showExercise",
                                            "sessionComplete"};
    return names[kind_.index()];
}

std::string WorkoutSessionState::text() const {
    return std::visit([](const auto& s) { return platform::toText(s); }, kind_);
}

std::ostream& operator<<(std::ostream& os, const WorkoutSessionState& s) { return os << s.text(); }

}  // namespace kivo::workout

#pragma once
// What the workout session shows: a closed union of four kinds (phase screen, coming-up
// screen, exercise screen, completion screen) with their data. Text form
// "WorkoutSessionState.<kind>(<field>: <value>, ...)".

#include "workout_repository/workout_models.h"

#include <boost/describe.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

namespace kivo::workout {

struct ShowPhase {
    static constexpr const char* kRecordName = "WorkoutSessionState.showPhase";
    std::int64_t seconds = 0;
    std::int64_t currentBlock = 0;  // 1-based
    std::int64_t totalBlocks = 0;
    WorkoutBlock block{};
    bool operator==(const ShowPhase&) const = default;
};
BOOST_DESCRIBE_STRUCT(ShowPhase, (), (seconds, currentBlock, totalBlocks, block))

struct ComingUp {
    static constexpr const char* kRecordName = "WorkoutSessionState.comingUp";
    std::int64_t seconds = 0;
    WorkoutExercise workoutExercise{};
    Workout workout{};
    std::int64_t currentNumberExercise = 0;  // 1-based
    std::int64_t totalExercises = 0;
    bool operator==(const ComingUp&) const = default;
};
BOOST_DESCRIBE_STRUCT(ComingUp, (),
                      (seconds, workoutExercise, workout, currentNumberExercise, totalExercises))

struct ShowExercise {
    static constexpr const char* kRecordName = "WorkoutSessionState.showExercise";
    WorkoutExercise workoutExercise{};
    Workout workout{};
    std::int64_t movesToGo = 0;
    std::int64_t currentNumberExercise = 0;
    std::int64_t totalExercises = 0;
    std::string currentBlocName{};  // sic: the product's field name
    bool operator==(const ShowExercise&) const = default;
};
BOOST_DESCRIBE_STRUCT(ShowExercise, (),
                      (workoutExercise, workout, movesToGo, currentNumberExercise, totalExercises,
                       currentBlocName))

struct SessionComplete {
    static constexpr const char* kRecordName = "WorkoutSessionState.sessionComplete";
    std::int64_t seconds = 0;  // not used by its screen
    Workout workout{};
    std::int64_t totalExercises = 0;
    bool operator==(const SessionComplete&) const = default;
};
BOOST_DESCRIBE_STRUCT(SessionComplete, (), (seconds, workout, totalExercises))

class WorkoutSessionState {
public:
    using Kind = std::variant<ShowPhase, ComingUp, ShowExercise, SessionComplete>;

    WorkoutSessionState() = default;  // a phase screen with nothing in it
    WorkoutSessionState(ShowPhase s) : kind_(std::move(s)) {}
    WorkoutSessionState(ComingUp s) : kind_(std::move(s)) {}
    WorkoutSessionState(ShowExercise s) : kind_(std::move(s)) {}
    WorkoutSessionState(SessionComplete s) : kind_(std::move(s)) {}

    const Kind& kind() const { return kind_; }
    template <class K>
    bool is() const {
        return std::holds_alternative<K>(kind_);
    }
    template <class K>
    const K* as() const {
        return std::get_if<K>(&kind_);
    }
    // "showPhase", "comingUp", "showExercise" or "sessionComplete".
    const char* kindName() const;

    // The one function of the matching kind, called with that kind's fields in order.
    template <class FPhase, class FComingUp, class FExercise, class FComplete>
    decltype(auto) when(FPhase&& showPhase, FComingUp&& comingUp, FExercise&& showExercise,
                        FComplete&& sessionComplete) const {
        switch (kind_.index()) {
        case 0: {
            const auto& s = std::get<0>(kind_);
            return showPhase(s.seconds, s.currentBlock, s.totalBlocks, s.block);
        }
        case 1: {
            const auto& s = std::get<1>(kind_);
            return comingUp(s.seconds, s.workoutExercise, s.workout, s.currentNumberExercise,
                            s.totalExercises);
        }
        case 2: {
            const auto& s = std::get<2>(kind_);
            return showExercise(s.workoutExercise, s.workout, s.movesToGo,
                                s.currentNumberExercise, s.totalExercises, s.currentBlocName);
        }
        default: {
            const auto& s = std::get<3>(kind_);
            return sessionComplete(s.seconds, s.workout, s.totalExercises);
        }
        }
    }

    std::string text() const;
    bool operator==(const WorkoutSessionState&) const = default;

private:
    Kind kind_;
};

std::ostream& operator<<(std::ostream& os, const WorkoutSessionState& s);

}  // namespace kivo::workout

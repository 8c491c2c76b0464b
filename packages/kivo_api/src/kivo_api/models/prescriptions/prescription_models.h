#pragma once
// Wire records of the prescriptions endpoints. Their own namespace keeps this ExerciseCue
// apart from the workout record of the same name.

#include "kivo_api/json_read.h"
#include "kivo_api/json_record.h"
#include "platform/record.h"

#include <boost/describe.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::api::prescriptions {

// One spoken form tip of an exercise.
struct ExerciseCue {
    KIVO_RECORD(ExerciseCue)
    std::int64_t id = 0;
    std::int64_t exerciseId = 0;
    std::string label{};

    static ExerciseCue fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const ExerciseCue&) const = default;
};
BOOST_DESCRIBE_STRUCT(ExerciseCue, (), (id, exerciseId, label))

// One exercise of a prescription. Empty URLs mean "none".
struct PrescribedExercise {
    KIVO_RECORD(PrescribedExercise)
    std::int64_t id = 0;
    std::string name{};
    bool isBilateral = false;
    std::int64_t recommendedDuration = 0;  // seconds
    std::string exerciseVideo{};
    std::string exerciseImage{};
    std::string exerciseAudioCue{};
    std::string exerciseAudioName{};
    std::vector<ExerciseCue> exerciseCues{};

    static constexpr json::FieldRule kJsonRules[] = {
        {"recommendedDuration", json::Field::defaulted}, {"exerciseVideo", json::Field::defaulted},
        {"exerciseImage", json::Field::defaulted},       {"exerciseAudioCue", json::Field::defaulted},
        {"exerciseAudioName", json::Field::defaulted},
    };

    static PrescribedExercise fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const PrescribedExercise&) const = default;
};
BOOST_DESCRIBE_STRUCT(PrescribedExercise, (),
                      (id, name, isBilateral, recommendedDuration, exerciseVideo, exerciseImage,
                       exerciseAudioCue, exerciseAudioName, exerciseCues))

// The prescriptions of one body segment.
struct BodySegmentExercise {
    KIVO_RECORD(BodySegmentExercise)
    std::int64_t bodySegmentId = 0;
    std::string status{};
    std::string label{};
    std::vector<PrescribedExercise> prescribedExercises{};

    // The exercise array stands under "prescribed_execises" (spelt so on the wire).
    static constexpr const char* kExercisesKey = "prescribed_execises";
    static constexpr json::FieldRule kJsonRules[] = {
        {"prescribedExercises", json::Field::renamed, kExercisesKey}};

    static BodySegmentExercise fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const BodySegmentExercise&) const = default;
};
BOOST_DESCRIBE_STRUCT(BodySegmentExercise, (), (bodySegmentId, status, label, prescribedExercises))

}  // namespace kivo::api::prescriptions

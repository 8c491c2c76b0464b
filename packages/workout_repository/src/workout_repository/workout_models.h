#pragma once
// Wire records of the workouts: a generated workout with its blocks and exercises, the
// attributes and equipment the session builder asks about, the catalogue of ready-made
// sessions, and the builder's questions. Readers fail the whole record on a missing required
// key or a value of another JSON type (JsonReadError naming the key); optional keys take their
// defaults when missing or null. Writers write every field, in the wire's key order.
//
// This ExerciseCue is the workout's (five fields with time stamps); the prescriptions have
// their own record of that name in another namespace.

#include "workout_repository/date_time.h"

#include "kivo_api/json_read.h"
#include "platform/record.h"

#include <boost/describe.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivo::workout {

using api::ordered_json;

// The exercise id of a workout exercise: a JSON number (a fraction is cut toward zero) or a
// decimal text (a text that is not a number gives 0); anything else fails the read. Written
// back as decimal text.
struct JsonStringToInt {
    static std::int64_t fromJson(const ordered_json& value, const char* key);
    static ordered_json toJson(std::int64_t value);
};

struct Equipment {
    KIVO_RECORD(Equipment)
    std::int64_t id = 0;
    std::string label{};

    static Equipment fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const Equipment&) const = default;
};
BOOST_DESCRIBE_STRUCT(Equipment, (), (id, label))

struct ExerciseCue {
    KIVO_RECORD(ExerciseCue)
    std::int64_t id = 0;
    std::int64_t exerciseId = 0;
    std::string label{};
    DateTime createdAt{};
    DateTime updatedAt{};

    static ExerciseCue fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const ExerciseCue&) const = default;
};
BOOST_DESCRIBE_STRUCT(ExerciseCue, (), (id, exerciseId, label, createdAt, updatedAt))

// Every key optional.
struct ExerciseData {
    KIVO_RECORD(ExerciseData)
    std::int64_t id = 0;
    std::string name{};
    bool isBilateral = false;
    std::vector<std::string> tags{};
    std::int64_t recommendedDuration = 0;
    std::string exerciseVideoUrl{};
    std::string exerciseImageUrl{};
    std::vector<Equipment> exerciseEquipment{};
    std::vector<ExerciseCue> exerciseCues{};
    std::string exerciseAudioCueUrl{};   // spoken form tip
    std::string exerciseAudioNameUrl{};  // spoken exercise name

    static ExerciseData fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const ExerciseData&) const = default;
};
BOOST_DESCRIBE_STRUCT(ExerciseData, (),
                      (id, name, isBilateral, tags, recommendedDuration, exerciseVideoUrl,
                       exerciseImageUrl, exerciseEquipment, exerciseCues, exerciseAudioCueUrl,
                       exerciseAudioNameUrl))

// The cue labels in order: the exercise screen's instructions.
std::vector<std::string> getExerciseCues(const ExerciseData& data);

struct WorkoutExercise {
    KIVO_RECORD(WorkoutExercise)
    std::int64_t reps = 0;
    std::int64_t rest = 0;
    std::int64_t sets = 0;
    std::int64_t duration = 0;  // seconds of play
    bool isAmrap = false;
    bool isTimed = false;
    std::int64_t exerciseId = 0;
    std::string exerciseType{};
    ExerciseData exerciseData{};
    // Absent on the wire as often as not; a session sets it to its block's name.
    std::optional<std::string> blockName{};

    static WorkoutExercise fromJson(const ordered_json& json);
    ordered_json toJson() const;
    WorkoutExercise withBlockName(std::string name) const;
    bool operator==(const WorkoutExercise&) const = default;
};
BOOST_DESCRIBE_STRUCT(WorkoutExercise, (),
                      (reps, rest, sets, duration, isAmrap, isTimed, exerciseId, exerciseType,
                       exerciseData, blockName))

struct WorkoutBlock {
    KIVO_RECORD(WorkoutBlock)
    std::vector<WorkoutExercise> workoutExercises{};
    std::string blockName{};  // also the block's identity during a session
    std::int64_t numberOfRepetitions = 0;
    std::string blockDescription{};

    static WorkoutBlock fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const WorkoutBlock&) const = default;
};
BOOST_DESCRIBE_STRUCT(WorkoutBlock, (),
                      (workoutExercises, blockName, numberOfRepetitions, blockDescription))

struct WorkoutTemplateBody {
    KIVO_RECORD(WorkoutTemplateBody)
    std::string workoutName{};
    std::vector<WorkoutBlock> workoutBlocks{};
    std::int64_t workoutDuration = 0;  // minutes
    std::string workoutModality{};
    std::string workoutDescription{};
    std::string workoutAreaOfBody{};
    std::vector<std::string> requiredEquipmentLabels{};

    static WorkoutTemplateBody fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const WorkoutTemplateBody&) const = default;
};
BOOST_DESCRIBE_STRUCT(WorkoutTemplateBody, (),
                      (workoutName, workoutBlocks, workoutDuration, workoutModality,
                       workoutDescription, workoutAreaOfBody, requiredEquipmentLabels))

struct Workout {
    KIVO_RECORD(Workout)
    std::int64_t id = 0;
    WorkoutTemplateBody workoutTemplateBody{};
    std::int64_t partnerId = 0;
    DateTime createdAt{};
    DateTime updatedAt{};

    static Workout fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const Workout&) const = default;
};
BOOST_DESCRIBE_STRUCT(Workout, (), (id, workoutTemplateBody, partnerId, createdAt, updatedAt))

// The keys are "Modality", "Duration" and "Area_of_body", capitals included.
struct TemplateAttributes {
    KIVO_RECORD(TemplateAttributes)
    std::vector<std::string> modality{};
    std::vector<std::int64_t> duration{};  // minutes
    std::vector<std::string> areaOfBody{};

    static TemplateAttributes fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const TemplateAttributes&) const = default;
};
BOOST_DESCRIBE_STRUCT(TemplateAttributes, (), (modality, duration, areaOfBody))

struct WorkoutTemplate {
    KIVO_RECORD(WorkoutTemplate)
    std::int64_t id = 0;
    std::string name{};
    std::int64_t numExercises = 0;
    std::string linkToImage{};
    std::string modality{};
    std::int64_t duration = 0;  // minutes
    std::string areaOfBody{};
    std::vector<std::int64_t> equipmentNeeded{};
    std::vector<std::string> tags{};
    std::string description{};

    static WorkoutTemplate fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const WorkoutTemplate&) const = default;
};
BOOST_DESCRIBE_STRUCT(WorkoutTemplate, (),
                      (id, name, numExercises, linkToImage, modality, duration, areaOfBody,
                       equipmentNeeded, tags, description))

struct WorkoutCategory {
    KIVO_RECORD(WorkoutCategory)
    std::string name{};
    std::vector<std::string> tags{};
    std::vector<WorkoutTemplate> workoutTemplates{};

    static WorkoutCategory fromJson(const ordered_json& json);
    ordered_json toJson() const;
    bool operator==(const WorkoutCategory&) const = default;
};
BOOST_DESCRIBE_STRUCT(WorkoutCategory, (), (name, tags, workoutTemplates))

// One choice of a builder question (made in memory, never read).
struct QuestionAnswer {
    KIVO_RECORD(QuestionAnswer)
    std::int64_t id = 0;  // position, or the equipment's id for equipment
    std::int64_t questionId = 0;
    std::string description{};  // the label
    std::string value{};        // sent for time, body area and focus
    bool selected = false;

    ordered_json toJson() const;
    QuestionAnswer withSelected(bool selected) const;
    bool operator==(const QuestionAnswer&) const = default;
};
BOOST_DESCRIBE_STRUCT(QuestionAnswer, (), (id, questionId, description, value, selected))

// One question of the session builder (made in memory, never read).
struct WorkoutQuestion {
    KIVO_RECORD(WorkoutQuestion)
    std::int64_t id = 0;  // 0..3, also its position
    std::string question{};  // the prompt
    std::vector<QuestionAnswer> answers{};
    bool expanded = false;  // always false: the panel list knows which panel is open
    bool multipleChoice = false;
    std::string type{};  // the title: "Time", "Equipment", "Body Area", "Focus"
    std::string icon{};  // asset path
    std::string answersSelected{};  // selected descriptions joined by "\n"

    ordered_json toJson() const;
    bool operator==(const WorkoutQuestion&) const = default;
};
BOOST_DESCRIBE_STRUCT(WorkoutQuestion, (),
                      (id, question, answers, expanded, multipleChoice, type, icon,
                       answersSelected))

}  // namespace kivo::workout

#pragma once
// The session builder's rules as plain functions over its list of questions: making the four
// questions, toggling an answer, the maps sent to the generation, whether building is
// allowed, which panels open, and the answer buttons' sizes.

#include "workout_repository/workout_repository.h"
#include "workout_repository/workout_models.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::workout {

using Questions = std::vector<WorkoutQuestion>;

inline constexpr std::int64_t kTimeQuestion = 0;
inline constexpr std::int64_t kEquipmentQuestion = 1;
inline constexpr std::int64_t kBodyAreaQuestion = 2;
inline constexpr std::int64_t kFocusQuestion = 3;
inline constexpr std::int64_t kQuestionCount = 4;

// Time (one answer per duration, "<n> min"), Equipment (multiple choice, one per piece),
// Body Area and Focus, in this order; nothing selected.
Questions buildWorkoutQuestions(const TemplateAttributes& attributes,
                                const std::vector<Equipment>& equipment);

// The tapped answer inverted; on a single-choice question every other answer cleared. The
// question's answersSelected follows; the other questions are taken over unchanged.
Questions toggleAnswer(const Questions& questions, const QuestionAnswer& answer,
                       bool multipleChoice);

// "duration", "area_of_body", "modality" (each only when chosen; the first selected answer
// of a question wins), in that order.
TextMap selectedAttributes(const Questions& questions);
// "available_equipment[<id>]" = "<id>" per selected piece of equipment, in answer order.
TextMap selectedEquipment(const Questions& questions);

// Selected answers across all questions, and whether they reach the number of questions
// (four): the builder counts selections, not answered questions.
std::int64_t selectedAnswerCount(const Questions& questions);
bool isValidWorkoutBuild(const Questions& questions);

// The first panel always opens; another only while the previous question has a selection.
bool isPanelEnabled(const Questions& questions, std::size_t index);

// The generation query: the attributes, "user_id" (unless already there), then the equipment.
TextMap generationQuery(const TextMap& attributes, const TextMap& equipment,
                        const std::string& userId);

struct AnswerButtonSize {
    int width = 0;
    int height = 0;
    bool operator==(const AnswerButtonSize&) const = default;
};
// Equipment 140x40, Body Area 350x53, Focus 93x166, anything else 75x75.
AnswerButtonSize answerButtonSize(const std::string& questionType);

// Exercises over all blocks (repetitions not counted).
std::int64_t totalWorkoutExercises(const Workout& workout);

}  // namespace kivo::workout

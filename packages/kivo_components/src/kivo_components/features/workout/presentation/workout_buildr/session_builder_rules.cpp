#include "kivo_components/features/workout/presentation/workout_buildr/session_builder_rules.h"

#include <algorithm>

namespace kivo::workout {

namespace {

std::string joinSelected(const std::vector<QuestionAnswer>& answers) {
    std::string out;
    for (const auto& a : answers) {
        if (!a.selected) continue;
        if (!out.empty()) out += '\n';
        out += a.description;
    }
    return out;
}

void putIfAbsent(TextMap& map, const std::string& key, const std::string& value) {
    const bool present =
        std::any_of(map.begin(), map.end(), [&](const auto& e) { return e.first == key; });
    if (!present) map.emplace_back(key, value);
}

WorkoutQuestion question(std::int64_t id, std::string type, std::string prompt, std::string icon,
                         bool multipleChoice, std::vector<QuestionAnswer> answers) {
    WorkoutQuestion q;
    q.id = id;
    q.question = std::move(prompt);
    q.answers = std::move(answers);
    q.expanded = false;
    q.multipleChoice = multipleChoice;
    q.type = std::move(type);
    q.icon = std::move(icon);
    return q;
}

std::vector<QuestionAnswer> textAnswers(std::int64_t questionId,
                                        const std::vector<std::string>& texts) {
    std::vector<QuestionAnswer> answers;
    answers.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        answers.push_back({static_cast<std::int64_t>(i), questionId, texts[i], texts[i], false});
    return answers;
}

}  // namespace

Questions buildWorkoutQuestions(const TemplateAttributes& attributes,
                                const std::vector<Equipment>& equipment) {
    std::vector<QuestionAnswer> time;
    time.reserve(attributes.duration.size());
    for (std::size_t i = 0; i < attributes.duration.size(); ++i) {
        const std::string minutes = std::to_string(attributes.duration[i]);
        time.push_back({static_cast<std::int64_t>(i), kTimeQuestion, minutes + " min", minutes, false});
    }
    std::vector<QuestionAnswer> pieces;
    pieces.reserve(equipment.size());
    for (const auto& e : equipment) pieces.push_back({e.id, kEquipmentQuestion, e.label, e.label, false});

    // The Focus prompt repeats the Body Area prompt word for word, as the product has it.
    const std::string areaPrompt = "Choose what area to work on this session:";
    return {
        question(kTimeQuestion, "Time", "Select the length of your session:",
                 "assets/clock_icon.svg", false, std::move(time)),
        question(kEquipmentQuestion, "Equipment", "Select the equipment available to you.",
                 "assets/weight_icon.svg", true, std::move(pieces)),
        question(kBodyAreaQuestion, "Body Area", areaPrompt, "assets/icon_body.svg", false,
                 textAnswers(kBodyAreaQuestion, attributes.areaOfBody)),
        question(kFocusQuestion, "Focus", areaPrompt, "assets/type_icon.svg", false,
                 textAnswers(kFocusQuestion, attributes.modality)),
    };
}

Questions toggleAnswer(const Questions& questions, const QuestionAnswer& answer,
                       bool multipleChoice) {
    Questions out;
    out.reserve(questions.size());
    for (const auto& q : questions) {
        if (q.id != answer.questionId) {
            out.push_back(q);
            continue;
        }
        WorkoutQuestion rebuilt = q;
        for (auto& a : rebuilt.answers) {
            if (a.id == answer.id)
                a = a.withSelected(!a.selected);
            else if (!multipleChoice)
                a = a.withSelected(false);
        }
        rebuilt.expanded = false;
        rebuilt.answersSelected = joinSelected(rebuilt.answers);
        out.push_back(std::move(rebuilt));
    }
    return out;
}

TextMap selectedAttributes(const Questions& questions) {
    TextMap out;
    for (const auto& q : questions) {
        const char* key = q.id == kTimeQuestion       ? "duration"
                          : q.id == kBodyAreaQuestion ? "area_of_body"
                          : q.id == kFocusQuestion    ? "modality"
                                                      : nullptr;
        if (!key) continue;
        for (const auto& a : q.answers)
            if (a.selected) putIfAbsent(out, key, a.value);
    }
    return out;
}

TextMap selectedEquipment(const Questions& questions) {
    TextMap out;
    const auto q = std::find_if(questions.begin(), questions.end(),
                                [](const WorkoutQuestion& x) { return x.id == kEquipmentQuestion; });
    if (q == questions.end()) return out;
    for (const auto& a : q->answers) {
        if (!a.selected) continue;
        const std::string id = std::to_string(a.id);
        putIfAbsent(out, "available_equipment[" + id + "]", id);
    }
    return out;
}

std::int64_t selectedAnswerCount(const Questions& questions) {
    std::int64_t count = 0;
    for (const auto& q : questions)
        count += std::count_if(q.answers.begin(), q.answers.end(),
                               [](const QuestionAnswer& a) { return a.selected; });
    return count;
}

bool isValidWorkoutBuild(const Questions& questions) {
    return selectedAnswerCount(questions) >= kQuestionCount;
}

bool isPanelEnabled(const Questions& questions, std::size_t index) {
    if (index == 0) return true;
    if (index >= questions.size()) return false;
    return !questions[index - 1].answersSelected.empty();
}

TextMap generationQuery(const TextMap& attributes, const TextMap& equipment,
                        const std::string& userId) {
    TextMap query = attributes;
    putIfAbsent(query, "user_id", userId);
    for (const auto& [key, value] : equipment) putIfAbsent(query, key, value);
    return query;
}

AnswerButtonSize answerButtonSize(const std::string& type) {
    if (type == "Equipment") return {140, 40};
    if (type == "Body Area") return {350, 53};
    if (type == "Focus") return {93, 166};
    return {75, 75};
}

std::int64_t totalWorkoutExercises(const Workout& workout) {
    std::int64_t total = 0;
    for (const auto& b : workout.workoutTemplateBody.workoutBlocks)
        total += static_cast<std::int64_t>(b.workoutExercises.size());
    return total;
}

}  // namespace kivo::workout

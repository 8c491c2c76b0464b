#include "workout_repository/workout_models.h"

#include "kivo_api/json_record.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kivo::workout {

namespace json = api::json;
using api::JsonReadError;

namespace {

// A nested required object read with T::fromJson; its failures name the key as a prefix.
template <typename T>
T readObject(const ordered_json& object, const char* key) {
    const ordered_json* value = json::member(object, key);
    if (!value) json::failMissing(key);
    if (!value->is_object()) json::failType(key, "an object", *value);
    try {
        return T::fromJson(*value);
    } catch (const JsonReadError& e) {
        json::failNested(key, e);
    }
}

// An optional array of objects: missing or null is the empty list.
template <typename T>
std::vector<T> readOptionalList(const ordered_json& object, const char* key) {
    const ordered_json* value = json::member(object, key);
    if (!value) return {};
    return json::readArray<T>(*value, key);
}

std::vector<std::string> readOptionalStrings(const ordered_json& object, const char* key) {
    return json::member(object, key) ? json::readStringList(object, key)
                                     : std::vector<std::string>{};
}

std::vector<std::int64_t> readInts(const ordered_json& object, const char* key) {
    const ordered_json* value = json::member(object, key);
    if (!value) json::failMissing(key);
    if (!value->is_array()) json::failType(key, "an array", *value);
    json::checkListRows(*value, key);
    std::vector<std::int64_t> out;
    out.reserve(value->size());
    std::size_t index = 0;
    for (const auto& element : *value)
        out.push_back(json::asInt(element, std::string(key) + "[" + std::to_string(index++) + "]"));
    return out;
}

std::vector<std::int64_t> readOptionalInts(const ordered_json& object, const char* key) {
    return json::member(object, key) ? readInts(object, key) : std::vector<std::int64_t>{};
}

std::vector<std::string> readStrings(const ordered_json& object, const char* key) {
    return json::readStringList(object, key);
}

DateTime readDateTime(const ordered_json& object, const char* key) {
    const std::string text = json::readString(object, key);
    const auto parsed = DateTime::parse(text);
    if (!parsed)
        throw JsonReadError("Key \"" + std::string(key) + "\" must be an ISO-8601 date-time, found \"" +
                            text + "\"");
    return *parsed;
}

bool readOptionalBool(const ordered_json& object, const char* key) {
    const ordered_json* value = json::member(object, key);
    if (!value) return false;
    if (!value->is_boolean()) json::failType(key, "a boolean", *value);
    return value->get<bool>();
}

template <typename T>
ordered_json writeList(const std::vector<T>& list) {
    ordered_json out = ordered_json::array();
    for (const auto& e : list) {
        if constexpr (requires { e.toJson(); })
            out.push_back(e.toJson());
        else
            out.push_back(e);
    }
    return out;
}

}  // namespace

// ---- JsonStringToInt --------------------------------------------------------------------

std::int64_t JsonStringToInt::fromJson(const ordered_json& value, const char* key) {
    if (value.is_number_integer()) return json::asInt(value, key);
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // The range check keeps the conversion defined; 2^63 itself is already too large.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            throw JsonReadError("Key \"" + std::string(key) + "\" is out of range");
        return static_cast<std::int64_t>(d);
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        const char* first = text.data();
        const char* last = text.data() + text.size();
        if (first != last && *first == '+') {
            ++first;
            if (first != last && *first == '-') return 0;
        }
        std::int64_t out = 0;
        const auto [end, error] = std::from_chars(first, last, out);
        if (error != std::errc() || end != last || first == last) return 0;
        return out;
    }
    json::failType(key, "a number or a text", value);
}

ordered_json JsonStringToInt::toJson(std::int64_t value) { return std::to_string(value); }

// ---- Equipment, ExerciseCue, ExerciseData ---------------------------------------------------

Equipment Equipment::fromJson(const ordered_json& j) { return json::readRecord<Equipment>(j); }

ordered_json Equipment::toJson() const { return json::writeRecord(*this); }

ExerciseCue ExerciseCue::fromJson(const ordered_json& j) {
    json::requireObject(j);
    return ExerciseCue{.id = json::readInt(j, "id"),
                       .exerciseId = json::readInt(j, "exercise_id"),
                       .label = json::readString(j, "label"),
                       .createdAt = readDateTime(j, "created_at"),
                       .updatedAt = readDateTime(j, "updated_at")};
}

ordered_json ExerciseCue::toJson() const {
    return {{"id", id},
            {"exercise_id", exerciseId},
            {"label", label},
            {"created_at", createdAt.toIso8601()},
            {"updated_at", updatedAt.toIso8601()}};
}

ExerciseData ExerciseData::fromJson(const ordered_json& j) {
    json::requireObject(j);
    return ExerciseData{
        .id = json::readInt(j, "id", 0),
        .name = json::readString(j, "name", ""),
        .isBilateral = readOptionalBool(j, "is_bilateral"),
        .tags = readOptionalStrings(j, "tags"),
        .recommendedDuration = json::readInt(j, "recommended_duration", 0),
        .exerciseVideoUrl = json::readString(j, "exercise_video_url", ""),
        .exerciseImageUrl = json::readString(j, "exercise_image_url", ""),
        .exerciseEquipment = readOptionalList<Equipment>(j, "exercise_equipment"),
        .exerciseCues = readOptionalList<ExerciseCue>(j, "exercise_cues"),
        .exerciseAudioCueUrl = json::readString(j, "exercise_audio_cue_url", ""),
        .exerciseAudioNameUrl = json::readString(j, "exercise_audio_name_url", ""),
    };
}

ordered_json ExerciseData::toJson() const {
    return {{"id", id},
            {"name", name},
            {"is_bilateral", isBilateral},
            {"tags", writeList(tags)},
            {"recommended_duration", recommendedDuration},
            {"exercise_video_url", exerciseVideoUrl},
            {"exercise_image_url", exerciseImageUrl},
            {"exercise_equipment", writeList(exerciseEquipment)},
            {"exercise_cues", writeList(exerciseCues)},
            {"exercise_audio_cue_url", exerciseAudioCueUrl},
            {"exercise_audio_name_url", exerciseAudioNameUrl}};
}

std::vector<std::string> getExerciseCues(const ExerciseData& data) {
    std::vector<std::string> labels;
    labels.reserve(data.exerciseCues.size());
    for (const auto& cue : data.exerciseCues) labels.push_back(cue.label);
    return labels;
}

// ---- WorkoutExercise, WorkoutBlock, WorkoutTemplateBody, Workout ----------------------------

WorkoutExercise WorkoutExercise::fromJson(const ordered_json& j) {
    json::requireObject(j);
    WorkoutExercise e;
    e.reps = json::readInt(j, "reps");
    e.rest = json::readInt(j, "rest");
    e.sets = json::readInt(j, "sets");
    e.duration = json::readInt(j, "duration");
    e.isAmrap = json::readBool(j, "is_amrap");
    e.isTimed = json::readBool(j, "is_timed");
    const ordered_json* id = json::member(j, "exercise_id");
    if (!id) json::failMissing("exercise_id");
    e.exerciseId = JsonStringToInt::fromJson(*id, "exercise_id");
    e.exerciseType = json::readString(j, "exercise_type");
    e.exerciseData = readObject<ExerciseData>(j, "exercise_data");
    e.blockName = json::readOptionalString(j, "block_name");
    return e;
}

ordered_json WorkoutExercise::toJson() const {
    return {{"reps", reps},
            {"rest", rest},
            {"sets", sets},
            {"duration", duration},
            {"is_amrap", isAmrap},
            {"is_timed", isTimed},
            {"exercise_id", JsonStringToInt::toJson(exerciseId)},
            {"exercise_type", exerciseType},
            {"exercise_data", exerciseData.toJson()},
            {"block_name", blockName ? ordered_json(*blockName) : ordered_json(nullptr)}};
}

WorkoutExercise WorkoutExercise::withBlockName(std::string name) const {
    WorkoutExercise copy = *this;
    copy.blockName = std::move(name);
    return copy;
}

WorkoutBlock WorkoutBlock::fromJson(const ordered_json& j) {
    json::requireObject(j);
    WorkoutBlock b;
    b.workoutExercises = readOptionalList<WorkoutExercise>(j, "exercises");
    b.blockName = json::readString(j, "block_name");
    b.numberOfRepetitions = json::readInt(j, "number_of_repetitions");
    b.blockDescription = json::readString(j, "block_description", "");
    return b;
}

ordered_json WorkoutBlock::toJson() const {
    return {{"exercises", writeList(workoutExercises)},
            {"block_name", blockName},
            {"number_of_repetitions", numberOfRepetitions},
            {"block_description", blockDescription}};
}

WorkoutTemplateBody WorkoutTemplateBody::fromJson(const ordered_json& j) {
    json::requireObject(j);
    WorkoutTemplateBody b;
    b.workoutName = json::readString(j, "workout_name");
    b.workoutBlocks = json::readList<WorkoutBlock>(j, "workout_blocks");
    b.workoutDuration = json::readInt(j, "workout_duration");
    b.workoutModality = json::readString(j, "workout_modality");
    b.workoutDescription = json::readString(j, "workout_description");
    b.workoutAreaOfBody = json::readString(j, "workout_area_of_body");
    b.requiredEquipmentLabels = readOptionalStrings(j, "required_equipment_labels");
    return b;
}

ordered_json WorkoutTemplateBody::toJson() const {
    return {{"workout_name", workoutName},
            {"workout_blocks", writeList(workoutBlocks)},
            {"workout_duration", workoutDuration},
            {"workout_modality", workoutModality},
            {"workout_description", workoutDescription},
            {"workout_area_of_body", workoutAreaOfBody},
            {"required_equipment_labels", writeList(requiredEquipmentLabels)}};
}

Workout Workout::fromJson(const ordered_json& j) {
    json::requireObject(j);
    Workout w;
    w.id = json::readInt(j, "id");
    w.workoutTemplateBody = readObject<WorkoutTemplateBody>(j, "workout_template_body");
    w.partnerId = json::readInt(j, "partner_id");
    w.createdAt = readDateTime(j, "created_at");
    w.updatedAt = readDateTime(j, "updated_at");
    return w;
}

ordered_json Workout::toJson() const {
    return {{"id", id},
            {"workout_template_body", workoutTemplateBody.toJson()},
            {"partner_id", partnerId},
            {"created_at", createdAt.toIso8601()},
            {"updated_at", updatedAt.toIso8601()}};
}

// ---- TemplateAttributes, WorkoutTemplate, WorkoutCategory -----------------------------------

TemplateAttributes TemplateAttributes::fromJson(const ordered_json& j) {
    json::requireObject(j);
    TemplateAttributes a;
    a.modality = readStrings(j, "Modality");
    a.duration = readInts(j, "Duration");
    a.areaOfBody = readStrings(j, "Area_of_body");
    return a;
}

ordered_json TemplateAttributes::toJson() const {
    return {{"Modality", writeList(modality)},
            {"Duration", writeList(duration)},
            {"Area_of_body", writeList(areaOfBody)}};
}

WorkoutTemplate WorkoutTemplate::fromJson(const ordered_json& j) {
    json::requireObject(j);
    WorkoutTemplate t;
    t.id = json::readInt(j, "id");
    t.name = json::readString(j, "name");
    t.numExercises = json::readInt(j, "num_exercises");
    t.linkToImage = json::readString(j, "link_to_image", "");
    t.modality = json::readString(j, "modality");
    t.duration = json::readInt(j, "duration");
    t.areaOfBody = json::readString(j, "area_of_body", "");
    t.equipmentNeeded = readOptionalInts(j, "equipment_needed");
    t.tags = readOptionalStrings(j, "tags");
    t.description = json::readString(j, "description", "");
    return t;
}

ordered_json WorkoutTemplate::toJson() const {
    return {{"id", id},
            {"name", name},
            {"num_exercises", numExercises},
            {"link_to_image", linkToImage},
            {"modality", modality},
            {"duration", duration},
            {"area_of_body", areaOfBody},
            {"equipment_needed", writeList(equipmentNeeded)},
            {"tags", writeList(tags)},
            {"description", description}};
}

WorkoutCategory WorkoutCategory::fromJson(const ordered_json& j) {
    json::requireObject(j);
    WorkoutCategory c;
    c.name = json::readString(j, "name");
    c.tags = readOptionalStrings(j, "tags");
    c.workoutTemplates = readOptionalList<WorkoutTemplate>(j, "workout_templates");
    return c;
}

ordered_json WorkoutCategory::toJson() const {
    return {{"name", name}, {"tags", writeList(tags)}, {"workout_templates", writeList(workoutTemplates)}};
}

// ---- QuestionAnswer, WorkoutQuestion --------------------------------------------------------

ordered_json QuestionAnswer::toJson() const {
    return {{"id", id},
            {"question_id", questionId},
            {"description", description},
            {"value", value},
            {"selected", selected}};
}

QuestionAnswer QuestionAnswer::withSelected(bool s) const {
    QuestionAnswer copy = *this;
    copy.selected = s;
    return copy;
}

ordered_json WorkoutQuestion::toJson() const {
    return {{"id", id},
            {"question", question},
            {"answers", writeList(answers)},
            {"expanded", expanded},
            {"multiple_choice", multipleChoice},
            {"type", type},
            {"icon", icon},
            {"answers_selected", answersSelected}};
}

}  // namespace kivo::workout

#include "kivo_api/models/prescriptions/prescription_models.h"

namespace kivo::api::prescriptions {

using namespace json;

namespace {
template <typename T>
ordered_json listJson(const std::vector<T>& items) {
    ordered_json out = ordered_json::array();
    for (const auto& item : items) out.push_back(item.toJson());
    return out;
}
}  // namespace

ExerciseCue ExerciseCue::fromJson(const ordered_json& j) {
    requireObject(j);
    return {
        .id = readInt(j, "id"),
        .exerciseId = readInt(j, "exercise_id"),
        .label = readString(j, "label"),
    };
}

ordered_json ExerciseCue::toJson() const {
    return {{"id", id}, {"exercise_id", exerciseId}, {"label", label}};
}

PrescribedExercise PrescribedExercise::fromJson(const ordered_json& j) {
    requireObject(j);
    return {
        .id = readInt(j, "id"),
        .name = readString(j, "name"),
        .isBilateral = readBool(j, "is_bilateral"),
        .recommendedDuration = readInt(j, "recommended_duration", 0),
        .exerciseVideo = readString(j, "exercise_video", ""),
        .exerciseImage = readString(j, "exercise_image", ""),
        .exerciseAudioCue = readString(j, "exercise_audio_cue", ""),
        .exerciseAudioName = readString(j, "exercise_audio_name", ""),
        .exerciseCues = readList<ExerciseCue>(j, "exercise_cues"),
    };
}

ordered_json PrescribedExercise::toJson() const {
    return {{"id", id},
            {"name", name},
            {"is_bilateral", isBilateral},
            {"recommended_duration", recommendedDuration},
            {"exercise_video", exerciseVideo},
            {"exercise_image", exerciseImage},
            {"exercise_audio_cue", exerciseAudioCue},
            {"exercise_audio_name", exerciseAudioName},
            {"exercise_cues", listJson(exerciseCues)}};
}

BodySegmentExercise BodySegmentExercise::fromJson(const ordered_json& j) {
    requireObject(j);
    return {
        .bodySegmentId = readInt(j, "body_segment_id"),
        .status = readString(j, "status"),
        .label = readString(j, "label"),
        .prescribedExercises = readList<PrescribedExercise>(j, kExercisesKey),
    };
}

ordered_json BodySegmentExercise::toJson() const {
    return {{"body_segment_id", bodySegmentId},
            {"status", status},
            {"label", label},
            {kExercisesKey, listJson(prescribedExercises)}};
}

}  // namespace kivo::api::prescriptions

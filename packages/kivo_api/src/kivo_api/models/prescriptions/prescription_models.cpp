#include "kivo_api/models/prescriptions/prescription_models.h"

namespace kivo::api::prescriptions {

using namespace json;

ExerciseCue ExerciseCue::fromJson(const ordered_json& j) { return readRecord<ExerciseCue>(j); }

ordered_json ExerciseCue::toJson() const { return writeRecord(*this); }

PrescribedExercise PrescribedExercise::fromJson(const ordered_json& j) {
    return readRecord<PrescribedExercise>(j);
}

ordered_json PrescribedExercise::toJson() const { return writeRecord(*this); }

BodySegmentExercise BodySegmentExercise::fromJson(const ordered_json& j) {
    return readRecord<BodySegmentExercise>(j);
}

ordered_json BodySegmentExercise::toJson() const { return writeRecord(*this); }

}  // namespace kivo::api::prescriptions

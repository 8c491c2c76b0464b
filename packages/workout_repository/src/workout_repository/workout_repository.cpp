/*
 * Turns each read of the workout backend into one GET through the client source, pairing a path
 * and query with a reader that builds the typed result. The list endpoints read a JSON array and
 * the attributes a single record, while both ways of generating a workout share one reader, so the
 * same limits hold for either. Nothing is kept between calls apart from the client source.
 */
#include "workout_repository/workout_repository.h"

#include "workout_repository/workout_limits.h"

#include "kivo_api/envelope_client.h"

namespace kivo::workout {

namespace {

// A workout beyond the limits of what a session plays is refused like an unreadable one.
Workout readWorkout(const ordered_json& result) {
    // The limits are checked on the typed record, so the read has to come first.
    Workout workout = Workout::fromJson(result);
    checkWorkoutLimits(workout);
    return workout;
}

}  // namespace

QCoro::Task<std::vector<Equipment>> WorkoutRepository::fetchEquipment() const {
    return api::envelopeGetFrom<std::vector<Equipment>>(
        client_, "/api/v1/exercises/equipment", {}, "Error fetchEquipment",
        [](const ordered_json& result) { return api::json::readArray<Equipment>(result); });
}

QCoro::Task<TemplateAttributes> WorkoutRepository::fetchTemplateAttributes() const {
    return api::envelopeGetFrom<TemplateAttributes>(
        client_, "/api/v1/workout_templates/attributes", {}, "Error fetchTemplateAttributes",
        [](const ordered_json& result) { return TemplateAttributes::fromJson(result); });
}

QCoro::Task<std::vector<WorkoutTemplate>> WorkoutRepository::getPregeneratedWorkouts(
    std::string userId, std::optional<std::string> tags) const {
    // This is no coroutine: its parameters are gone once it returns the task, so the query must
    // own the texts.
    api::QueryParameters query{{"user_id", std::move(userId)}};
    // With nullopt the key is left out; an empty string still adds "tags" with an empty value.
    if (tags) query.emplace_back("tags", std::move(*tags));
    return api::envelopeGetFrom<std::vector<WorkoutTemplate>>(
        client_, "/api/v1/workout_templates/list", std::move(query),
        "Error getPregeneratedWorkouts",
        [](const ordered_json& result) { return api::json::readArray<WorkoutTemplate>(result); });
}

QCoro::Task<Workout> WorkoutRepository::getWorkout(std::string userId,
                                                   std::int64_t templateId) const {
    return api::envelopeGetFrom<Workout>(
        client_, "/api/v1/workout_templates/" + std::to_string(templateId) + "/generate_workout",
        {{"user_id", std::move(userId)}}, "Error getWorkout", readWorkout);
}

QCoro::Task<Workout> WorkoutRepository::getWorkoutFromAttributes(TextMap query) const {
    return api::envelopeGetFrom<Workout>(
        client_, "/api/v1/workout_templates/generate_workout_from_attributes", std::move(query),
        "Error getWorkoutFromAttributes", readWorkout);
}

}  // namespace kivo::workout

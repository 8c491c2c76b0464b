#pragma once
// The workouts' only way to the backend: equipment, template attributes, ready-made session
// templates, and a generated workout (from a template or from the builder's answers).
//
// Every operation is an envelope GET (api::envelopeGet): a failure of any kind reaches the
// caller as api::Exception whose message is the caught failure's text form, so an
// unsuccessful envelope arrives as "Exception: <error_message or default text>".
// Default texts: "Error fetchEquipment", "Error fetchTemplateAttributes",
// "Error getPregeneratedWorkouts", "Error getWorkout", "Error getWorkoutFromAttributes".

#include "workout_repository/workout_models.h"

#include "kivo_api/envelope_client.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kivo::workout {

// Text keys and values in the order they are sent; keys are unique.
using TextMap = std::vector<std::pair<std::string, std::string>>;

class IWorkoutRepository {
public:
    virtual ~IWorkoutRepository() = default;

    virtual QCoro::Task<std::vector<Equipment>> fetchEquipment() const = 0;
    virtual QCoro::Task<TemplateAttributes> fetchTemplateAttributes() const = 0;
    // Query "user_id", then "tags" when given.
    virtual QCoro::Task<std::vector<WorkoutTemplate>> getPregeneratedWorkouts(
        std::string userId, std::optional<std::string> tags) const = 0;
    // /api/v1/workout_templates/<templateId>/generate_workout?user_id=
    virtual QCoro::Task<Workout> getWorkout(std::string userId, std::int64_t templateId) const = 0;
    // The query is exactly `query`, in its order.
    virtual QCoro::Task<Workout> getWorkoutFromAttributes(TextMap query) const = 0;
};

// Each operation takes its client from the source as it starts (api::envelopeGetFrom).
using api::EnvelopeClientSource;

class WorkoutRepository final : public IWorkoutRepository {
public:
    explicit WorkoutRepository(EnvelopeClientSource client) : client_(std::move(client)) {}

    QCoro::Task<std::vector<Equipment>> fetchEquipment() const override;
    QCoro::Task<TemplateAttributes> fetchTemplateAttributes() const override;
    QCoro::Task<std::vector<WorkoutTemplate>> getPregeneratedWorkouts(
        std::string userId, std::optional<std::string> tags) const override;
    QCoro::Task<Workout> getWorkout(std::string userId, std::int64_t templateId) const override;
    QCoro::Task<Workout> getWorkoutFromAttributes(TextMap query) const override;

private:
    EnvelopeClientSource client_;
};

}  // namespace kivo::workout

/*
 * Fetches a user's movement health score and body flags from the backend, one GET request each.
 * Both methods hand envelopeGetFrom the client, a path, the user id as query and an error label,
 * with a reader that turns the result into the returned type.
 */
#include "health_score_repository/health_score_repository.h"

#include "kivo_api/envelope_client.h"
#include "kivo_api/json_read.h"

namespace kivo::health_score {

std::int64_t readHealthScore(const ordered_json& result) {
    api::json::requireObject(result);
    return api::json::readInt(result, "movement_health_score", 0);
}

// Passes on the task without being a coroutine itself, so userId is moved into the query before
// the call returns.
QCoro::Task<std::int64_t> HealthScoreRepository::getUserHealthScore(std::string userId) const {
    return api::envelopeGetFrom<std::int64_t>(client_, "/api/v1/movement_health/score",
                                              {{"user_id", std::move(userId)}},
                                              "Error getUserHealthScore", readHealthScore);
}

QCoro::Task<std::vector<UserBodyFlag>> HealthScoreRepository::getUserBodyFlags(
    std::string userId) const {
    return api::envelopeGetFrom<std::vector<UserBodyFlag>>(
        client_, "/api/v1/body_segments/user_body_flags", {{"user_id", std::move(userId)}},
        "Error getUserBodyFlags", [](const ordered_json& result) {
            // Checked before any flag is read. A list over the limit is refused whole, not
            // shortened; exactly kMaxBodyFlags passes. A result that is no array goes on to
            // readArray.
            if (result.is_array() && result.size() > kMaxBodyFlags)
                throw api::JsonReadError("Too many body flags: " + std::to_string(result.size()) +
                                         ", at most " + std::to_string(kMaxBodyFlags) +
                                         " are shown");
            return api::json::readArray<UserBodyFlag>(result);
        });
}

}  // namespace kivo::health_score

#pragma once
// The health score's way to the backend: the user's movement health score and the flags of
// the user's body segments, two envelope GETs. A failure of any kind reaches the caller as
// api::Exception whose message is the caught failure's text form (so an unsuccessful
// envelope without a message arrives as "Exception: Error getUserHealthScore").

#include "health_score_repository/user_body_flag.h"

#include "kivo_api/envelope_client.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kivo::health_score {

// A person has a few dozen body segments; a longer answer is refused as unreadable.
inline constexpr std::size_t kMaxBodyFlags = 1000;

class IHealthScoreRepository {
public:
    virtual ~IHealthScoreRepository() = default;
    // GET /api/v1/movement_health/score?user_id=: "movement_health_score" of "result", an
    // integer or null (null or missing: 0).
    virtual QCoro::Task<std::int64_t> getUserHealthScore(std::string userId) const = 0;
    // GET /api/v1/body_segments/user_body_flags?user_id=: "result" is an array of flags.
    virtual QCoro::Task<std::vector<UserBodyFlag>> getUserBodyFlags(std::string userId) const = 0;
};

// Each operation takes its client from the source as it starts (api::envelopeGetFrom).
using api::EnvelopeClientSource;

class HealthScoreRepository final : public IHealthScoreRepository {
public:
    explicit HealthScoreRepository(EnvelopeClientSource client) : client_(std::move(client)) {}

    QCoro::Task<std::int64_t> getUserHealthScore(std::string userId) const override;
    QCoro::Task<std::vector<UserBodyFlag>> getUserBodyFlags(std::string userId) const override;

private:
    EnvelopeClientSource client_;
};

// The score out of an envelope's "result" (throws api::JsonReadError).
std::int64_t readHealthScore(const ordered_json& result);

}  // namespace kivo::health_score

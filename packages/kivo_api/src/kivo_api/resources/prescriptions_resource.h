#pragma once
// The prescriptions endpoints of KivoApi. Each call copies what it needs when it starts, so
// the resource (and its client) may go while the request runs.

#include "kivo_api/models/prescriptions/prescription_models.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivo::api {

class KivoApi;

class PrescriptionsResource {
public:
    explicit PrescriptionsResource(const KivoApi& apiClient) : _apiClient(apiClient) {}

    // GET /api/v1/body_segments/body_segment_exercises?user_id=<userId>&exclude_all_equipment=true;
    // label "GET /body_segments/body_segment_exercises".
    QCoro::Task<std::vector<prescriptions::BodySegmentExercise>> getBodySegmentExercises(
        const std::string& userId) const;
    // GET /api/v1/partner_exercises/<id>; 404 gives absent; label
    // "GET /api/v1/partner_exercises/<id>".
    QCoro::Task<std::optional<prescriptions::PrescribedExercise>> getPrescribedExercise(
        std::int64_t id) const;

private:
    const KivoApi& _apiClient;
};

}  // namespace kivo::api

#include "kivo_api/resources/prescriptions_resource.h"

#include "kivo_api/kivo_api.h"
#include "kivo_api/response.h"

namespace kivo::api {

using prescriptions::BodySegmentExercise;
using prescriptions::PrescribedExercise;

namespace {

QCoro::Task<std::vector<BodySegmentExercise>> readSegments(QCoro::Task<HttpResponse> request) {
    const HttpResponse response = co_await std::move(request);
    const std::string label = "GET /body_segments/body_segment_exercises";
    if (response.statusCode != 200) throw statusError(label, response);
    co_return readResultArray<BodySegmentExercise>(label, response);
}

QCoro::Task<std::optional<PrescribedExercise>> readExercise(QCoro::Task<HttpResponse> request,
                                                            std::int64_t id) {
    const HttpResponse response = co_await std::move(request);
    const std::string label = "GET /api/v1/partner_exercises/" + std::to_string(id);
    if (response.statusCode == 404) co_return std::nullopt;
    if (response.statusCode != 200) throw statusError(label, response);
    co_return readResult(label, response, [](const ordered_json& result) {
        return std::optional<PrescribedExercise>(PrescribedExercise::fromJson(result));
    });
}

}  // namespace

QCoro::Task<std::vector<BodySegmentExercise>> PrescriptionsResource::getBodySegmentExercises(
    const std::string& userId) const {
    return readSegments(_apiClient.get(
        "/api/v1/body_segments/body_segment_exercises",
        QueryParameters{{"user_id", userId}, {"exclude_all_equipment", "true"}}));
}

QCoro::Task<std::optional<PrescribedExercise>> PrescriptionsResource::getPrescribedExercise(
    std::int64_t id) const {
    return readExercise(_apiClient.get("/api/v1/partner_exercises/" + std::to_string(id)), id);
}

}  // namespace kivo::api

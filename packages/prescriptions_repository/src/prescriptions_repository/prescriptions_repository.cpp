#include "prescriptions_repository/prescriptions_repository.h"

#include "kivo_api/kivo_api.h"
#include "kivo_api/resources/prescriptions_resource.h"

#include <algorithm>

namespace kivo::prescriptions {

using api::ApiClientError;
using api::KivoApi;

namespace {

using Client = std::shared_ptr<const KivoApi>;

// Free coroutines holding the client by value: the repository may be rebuilt (new module
// keys) while a request runs.
QCoro::Task<std::vector<BodySegmentExercise>> fetchSegments(Client client, std::string userId) {
    std::vector<BodySegmentExercise> segments;
    try {
        segments = co_await client->prescriptionsResource().getBodySegmentExercises(userId);
    } catch (const ApiClientError&) {
        std::throw_with_nested(GetBodySegmentExercisesFailure{});
    }
    co_return withoutEmptySegments(std::move(segments));
}

QCoro::Task<PrescribedExercise> fetchExercise(Client client, std::int64_t id) {
    std::optional<PrescribedExercise> exercise;
    try {
        exercise = co_await client->prescriptionsResource().getPrescribedExercise(id);
    } catch (const ApiClientError&) {
        std::throw_with_nested(GetPrescribedExerciseFailure{});
    }
    if (!exercise) throw GetPrescribedExerciseFailure{};
    PrescribedExercise result = std::move(*exercise);
    co_return result;
}

bool inSequence(std::optional<std::int64_t> index, std::size_t size) {
    return index && *index >= 0 && static_cast<std::size_t>(*index) < size;
}

}  // namespace

std::vector<BodySegmentExercise> withoutEmptySegments(std::vector<BodySegmentExercise> segments) {
    std::erase_if(segments, [](const BodySegmentExercise& s) { return s.prescribedExercises.empty(); });
    return segments;
}

std::vector<PrescribedExercise> flatPrescriptions(const std::vector<BodySegmentExercise>& segments) {
    std::vector<PrescribedExercise> flat;
    for (const auto& segment : segments)
        flat.insert(flat.end(), segment.prescribedExercises.begin(), segment.prescribedExercises.end());
    return flat;
}

NextPrescription nextPrescription(const std::vector<BodySegmentExercise>& segments,
                                  std::optional<std::int64_t> index) {
    const auto flat = flatPrescriptions(segments);
    if (!inSequence(index, flat.size())) return {};
    const std::int64_t next = static_cast<std::size_t>(*index + 1) == flat.size() ? 0 : *index + 1;
    return {.nextIndex = next, .nextPrescribedExercise = flat[static_cast<std::size_t>(next)]};
}

PreviousPrescription previousPrescription(const std::vector<BodySegmentExercise>& segments,
                                          std::optional<std::int64_t> index) {
    const auto flat = flatPrescriptions(segments);
    if (!inSequence(index, flat.size()) || *index == 0) return {};
    const std::int64_t previous = *index - 1;
    return {.previousIndex = previous,
            .previousPrescribedExercise = flat[static_cast<std::size_t>(previous)]};
}

PrescriptionsRepository::PrescriptionsRepository(std::shared_ptr<const KivoApi> apiClient)
    : _apiClient(std::move(apiClient)) {}

QCoro::Task<std::vector<BodySegmentExercise>> PrescriptionsRepository::getBodySegmentExercises(
    const std::string& userId) const {
    return fetchSegments(_apiClient, userId);
}

QCoro::Task<PrescribedExercise> PrescriptionsRepository::getPrescribedExercise(std::int64_t id) const {
    return fetchExercise(_apiClient, id);
}

}  // namespace kivo::prescriptions

#pragma once
// The user's prescriptions as the screens show them, single exercises, and the steps to the
// next and previous exercise over the one flat sequence of all segments' exercises.

#include "kivo_api/models/prescriptions/prescription_models.h"
#include "platform/record.h"

#include <QCoro/QCoroTask>

#include <boost/describe.hpp>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivo::api {
class KivoApi;
}

namespace kivo::prescriptions {

using api::prescriptions::BodySegmentExercise;
using api::prescriptions::ExerciseCue;
using api::prescriptions::PrescribedExercise;

// Failures of the repository's operations. Each carries the client error that caused it as
// a nested exception (std::rethrow_if_nested) when there was one.
struct GetBodySegmentExercisesFailure : std::exception {
    const char* what() const noexcept override { return "GetBodySegmentExercisesFailure"; }
};
struct GetPrescribedExerciseFailure : std::exception {
    const char* what() const noexcept override { return "GetPrescribedExerciseFailure"; }
};

// Where the next-exercise step leads: both members present, or both absent.
struct NextPrescription {
    KIVO_RECORD(NextPrescription)
    std::optional<std::int64_t> nextIndex{};
    std::optional<PrescribedExercise> nextPrescribedExercise{};
    bool operator==(const NextPrescription&) const = default;
};
BOOST_DESCRIBE_STRUCT(NextPrescription, (), (nextIndex, nextPrescribedExercise))

struct PreviousPrescription {
    KIVO_RECORD(PreviousPrescription)
    std::optional<std::int64_t> previousIndex{};
    std::optional<PrescribedExercise> previousPrescribedExercise{};
    bool operator==(const PreviousPrescription&) const = default;
};
BOOST_DESCRIBE_STRUCT(PreviousPrescription, (), (previousIndex, previousPrescribedExercise))

// The segments to show: those with at least one exercise, in the order received.
std::vector<BodySegmentExercise> withoutEmptySegments(std::vector<BodySegmentExercise> segments);

// Every exercise of every segment, segment by segment; position k has index k.
std::vector<PrescribedExercise> flatPrescriptions(const std::vector<BodySegmentExercise>& segments);

// After `index`: the following exercise, and the first one after the last (wraps around).
// Absent without an index, for an index outside the sequence, or for an empty sequence.
NextPrescription nextPrescription(const std::vector<BodySegmentExercise>& segments,
                                  std::optional<std::int64_t> index);
// Before `index`: the preceding exercise; absent at 0 (no wrap-around), without an index,
// or outside the sequence.
PreviousPrescription previousPrescription(const std::vector<BodySegmentExercise>& segments,
                                          std::optional<std::int64_t> index);

class PrescriptionsRepository {
public:
    explicit PrescriptionsRepository(std::shared_ptr<const api::KivoApi> apiClient);

    // The segments with exercises; client errors become GetBodySegmentExercisesFailure,
    // other errors pass through.
    QCoro::Task<std::vector<BodySegmentExercise>> getBodySegmentExercises(
        const std::string& userId) const;
    // Absent (404) and client errors become GetPrescribedExerciseFailure.
    QCoro::Task<PrescribedExercise> getPrescribedExercise(std::int64_t id) const;

    const std::shared_ptr<const api::KivoApi>& apiClient() const { return _apiClient; }

private:
    std::shared_ptr<const api::KivoApi> _apiClient;
};

}  // namespace kivo::prescriptions

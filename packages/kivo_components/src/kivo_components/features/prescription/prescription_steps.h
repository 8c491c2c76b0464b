#pragma once
// Where the player's steps lead, as plain values:
//   next (after pausing) and the countdown's end: the custom action of the relief flow, or the
//   "get ready" preview of the next exercise when there is one, else nothing;
//   a double tap on previous: the previous exercise's page, when the player has an index and
//   there is an exercise before it.
// Moving on always replaces the player's page, so one player stays above the list.

#include "prescriptions_repository/prescriptions_repository.h"

#include "platform/record.h"

#include <boost/describe.hpp>

#include <cstdint>
#include <optional>

namespace kivo::components {

enum class NextStepKind { nothing, customAction, preview };
BOOST_DESCRIBE_ENUM(NextStepKind, nothing, customAction, preview)

struct PrescriptionNextStep {
    KIVO_RECORD(PrescriptionNextStep)
    NextStepKind kind = NextStepKind::nothing;
    // The exercise previewed and its index (preview only).
    std::int64_t index = 0;
    std::optional<prescriptions::PrescribedExercise> exercise{};
    bool operator==(const PrescriptionNextStep&) const = default;
};
BOOST_DESCRIBE_STRUCT(PrescriptionNextStep, (), (kind, index, exercise))

PrescriptionNextStep prescriptionNextStep(bool hasCustomAction,
                                          const prescriptions::NextPrescription& next);

// The page that replaces the player: its index and exercise id.
struct PrescriptionTarget {
    KIVO_RECORD(PrescriptionTarget)
    std::int64_t index = 0;
    std::int64_t prescribedExerciseId = 0;
    bool operator==(const PrescriptionTarget&) const = default;
};
BOOST_DESCRIBE_STRUCT(PrescriptionTarget, (), (index, prescribedExerciseId))

// Absent when the double tap does nothing (no index, or the first exercise).
std::optional<PrescriptionTarget> previousTarget(const prescriptions::PreviousPrescription& previous);

}  // namespace kivo::components

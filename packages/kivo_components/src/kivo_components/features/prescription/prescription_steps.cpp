#include "kivo_components/features/prescription/prescription_steps.h"

namespace kivo::components {

PrescriptionNextStep prescriptionNextStep(bool hasCustomAction,
                                          const prescriptions::NextPrescription& next) {
    if (hasCustomAction) return {.kind = NextStepKind::customAction};
    if (!next.nextIndex || !next.nextPrescribedExercise) return {};
    return {.kind = NextStepKind::preview,
            .index = *next.nextIndex,
            .exercise = next.nextPrescribedExercise};
}

std::optional<PrescriptionTarget> previousTarget(const prescriptions::PreviousPrescription& previous) {
    if (!previous.previousIndex || !previous.previousPrescribedExercise) return std::nullopt;
    return PrescriptionTarget{*previous.previousIndex, previous.previousPrescribedExercise->id};
}

}  // namespace kivo::components

#include "kivo_components/features/prescriptions/prescriptions_list.h"

#include <QString>

namespace kivo::components {

std::vector<PrescriptionListSection> prescriptionSections(const BodySegmentExercises& segments) {
    std::vector<PrescriptionListSection> sections;
    sections.reserve(segments.size());
    std::int64_t next = 0;
    for (const auto& segment : segments) {
        PrescriptionListSection section;
        section.label = QString::fromStdString(segment.label).toUpper().toStdString();
        for (const auto& exercise : segment.prescribedExercises)
            section.items.push_back({.index = next++,
                                     .prescribedExerciseId = exercise.id,
                                     .title = exercise.name,
                                     .imageUrl = exercise.exerciseImage});
        sections.push_back(std::move(section));
    }
    return sections;
}

}  // namespace kivo::components

#pragma once
// The list screen's sections: each segment's label in capitals and its exercises, each with
// its place in the flat sequence (numbered from 0 across all segments, in list order), which
// is the index the player is opened with.

#include "kivo_components/features/prescriptions_common/prescriptions_providers.h"

#include "platform/record.h"

#include <boost/describe.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::components {

struct PrescriptionListItem {
    KIVO_RECORD(PrescriptionListItem)
    std::int64_t index = 0;
    std::int64_t prescribedExerciseId = 0;
    std::string title{};
    std::string imageUrl{};  // "" for none: the placeholder picture
    bool operator==(const PrescriptionListItem&) const = default;
};
BOOST_DESCRIBE_STRUCT(PrescriptionListItem, (), (index, prescribedExerciseId, title, imageUrl))

struct PrescriptionListSection {
    KIVO_RECORD(PrescriptionListSection)
    std::string label{};  // in capitals
    std::vector<PrescriptionListItem> items{};
    bool operator==(const PrescriptionListSection&) const = default;
};
BOOST_DESCRIBE_STRUCT(PrescriptionListSection, (), (label, items))

std::vector<PrescriptionListSection> prescriptionSections(const BodySegmentExercises& segments);

}  // namespace kivo::components

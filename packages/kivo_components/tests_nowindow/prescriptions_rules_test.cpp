// The prescriptions screens' rules as plain values: the list's numbering and where the
// player's steps lead.

#include "kivo_components/features/prescription/prescription_steps.h"
#include "kivo_components/features/prescriptions/prescriptions_list.h"
#include "kivo_components/features/prescriptions/prescriptions_screens.h"

#include <gtest/gtest.h>

using namespace kivo::components;
using kivo::prescriptions::BodySegmentExercise;
using kivo::prescriptions::NextPrescription;
using kivo::prescriptions::PrescribedExercise;
using kivo::prescriptions::PreviousPrescription;

namespace {
// An exercise without an image keeps an empty string there, which the list passes on unchanged as
// the image address.
PrescribedExercise exercise(std::int64_t id, std::string image = "") {
    PrescribedExercise e;
    e.id = id;
    e.name = "E" + std::to_string(id);
    e.exerciseImage = std::move(image);
    return e;
}
}  // namespace

// The numbering does not start again at each segment: Shoulders takes 0 and 1, so Hips begins at
// 2. These are the indexes that the player's steps count with.
TEST(PrescriptionsList, TwoAndThreeExercisesAreNumberedZeroToFourAcrossSegments) {
    const BodySegmentExercises segments{
        {.bodySegmentId = 2, .status = "RED", .label = "Shoulders",
         .prescribedExercises = {exercise(201, "a.jpg"), exercise(202)}},
        {.bodySegmentId = 5, .status = "YELLOW", .label = "Hips",
         .prescribedExercises = {exercise(210), exercise(211), exercise(212)}}};
    const auto sections = prescriptionSections(segments);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].label, "SHOULDERS");
    EXPECT_EQ(sections[1].label, "HIPS");
    std::vector<std::pair<std::int64_t, std::int64_t>> numbered;
    // Flattens the sections into pairs of index and id, so one comparison checks the order, the
    // numbers and that no exercise is lost.
    for (const auto& s : sections)
        for (const auto& item : s.items) numbered.emplace_back(item.index, item.prescribedExerciseId);
    EXPECT_EQ(numbered, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                            {0, 201}, {1, 202}, {2, 210}, {3, 211}, {4, 212}}));
    EXPECT_EQ(sections[0].items[0].imageUrl, "a.jpg");
    EXPECT_EQ(sections[0].items[1].imageUrl, "");  // the placeholder
    EXPECT_TRUE(prescriptionSections({}).empty());
}

// The screen's views made straight from the records are the views of the list's sections, and
// the ids come in the flat sequence's order (what a tap on index i opens).
TEST(PrescriptionsList, ViewsFromTheRecordsAreThoseOfTheSections) {
    // The labels mix accented capitals, small umlauts and a wholly lower case word: upper casing
    // that knows only ASCII would leave the "ü" as it is and fail here.
    const BodySegmentExercises segments{
        {.bodySegmentId = 2, .status = "RED", .label = "Épaules und Hüfte",
         .prescribedExercises = {exercise(201, "a.jpg"), exercise(202)}},
        {.bodySegmentId = 5, .status = "YELLOW", .label = "hips",
         .prescribedExercises = {exercise(210), exercise(211, "b.png"), exercise(212)}}};
    // Filled by sectionViews alongside its return value; position i holds the exercise with flat
    // index i, so ids[2] is 210, the first of the second segment.
    std::vector<std::int64_t> ids;
    EXPECT_EQ(sectionViews(segments, &ids), sectionViews(prescriptionSections(segments)));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{201, 202, 210, 211, 212}));
    // The ids argument may be left out when only the views are wanted.
    EXPECT_EQ(sectionViews(segments).at(0).label, QStringLiteral("ÉPAULES UND HÜFTE"));
    // Emptied first, so that the last check shows that a list without segments adds no id.
    ids.clear();
    EXPECT_TRUE(sectionViews(BodySegmentExercises{}, &ids).isEmpty());
    EXPECT_TRUE(ids.empty());
}

TEST(PrescriptionSteps, NextLeadsToTheCustomActionThePreviewOrNothing) {
    // A step to exercise 201 is there in both calls, yet with the custom action switched on it
    // wins over the preview.
    const NextPrescription first{0, exercise(201)};
    EXPECT_EQ(prescriptionNextStep(true, first).kind, NextStepKind::customAction);
    // Compares the whole step: the preview must carry the index and the exercise along, not just
    // the kind.
    EXPECT_EQ(prescriptionNextStep(false, first),
              (PrescriptionNextStep{NextStepKind::preview, 0, exercise(201)}));
    EXPECT_EQ(prescriptionNextStep(false, {}).kind, NextStepKind::nothing);
    // The relief flow's player has no index, so no step, but its custom action.
    EXPECT_EQ(prescriptionNextStep(true, {}).kind, NextStepKind::customAction);
}

TEST(PrescriptionSteps, PreviousOnlyWithAnExerciseBefore) {
    // The target keeps only the index and the exercise's id, here 1 and 202; without a previous
    // exercise there is no target at all.
    EXPECT_EQ(previousTarget(PreviousPrescription{1, exercise(202)}), (PrescriptionTarget{1, 202}));
    EXPECT_FALSE(previousTarget({}));
}

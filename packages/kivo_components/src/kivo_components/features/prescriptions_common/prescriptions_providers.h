#pragma once
// The holders of the prescriptions list and of the steps between its exercises, shared by the
// list, the player and the relief flow's exercise page.
//
//   prescriptionsProvider                    the user's segments with exercises; watches only
//                                            the user id
//   getPrescribedExerciseProvider(id)        one exercise
//   nextPrescriptionProvider({id, index})    the exercise after `index` in the flat sequence of
//                                            the list (the last leads to the first)
//   previousPrescriptionProvider({id, index}) the one before (none before the first)
//
// The steps are absent while the list is not loaded and for a player opened without an
// index (the relief flow); such a player never starts loading the list. The exercise id is
// part of the key only.

#include "prescriptions_repository/prescriptions_repository.h"

#include "platform/cache/file_cache.h"
#include "state/container.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace kivo::components {

using BodySegmentExercises = std::vector<prescriptions::BodySegmentExercise>;
// (prescribed exercise id, index in the flat sequence or absent)
using PrescriptionKey = std::tuple<std::int64_t, std::optional<std::int64_t>>;

QCoro::Task<BodySegmentExercises> fetchPrescriptions(state::Ref ref);
QCoro::Task<prescriptions::PrescribedExercise> fetchPrescribedExercise(state::Ref ref,
                                                                       const std::int64_t& id);
prescriptions::NextPrescription buildNextPrescription(state::Ref& ref, const PrescriptionKey& key);
prescriptions::PreviousPrescription buildPreviousPrescription(state::Ref& ref,
                                                              const PrescriptionKey& key);

inline const state::FutureProvider<BodySegmentExercises> prescriptionsProvider{
    "prescriptionsProvider", fetchPrescriptions};

inline const state::FutureProviderFamily<std::int64_t, prescriptions::PrescribedExercise>
    getPrescribedExerciseProvider{"getPrescribedExerciseProvider", fetchPrescribedExercise};

inline const state::ProviderFamily<PrescriptionKey, prescriptions::NextPrescription>
    nextPrescriptionProvider{"nextPrescriptionProvider", buildNextPrescription};

inline const state::ProviderFamily<PrescriptionKey, prescriptions::PreviousPrescription>
    previousPrescriptionProvider{"previousPrescriptionProvider", buildPreviousPrescription};

// Fetches a video into the file cache in the background unless it is there or on its way;
// true when a download started. An empty or unplayable URL, or a cache whose index fails,
// starts nothing.
bool prefetchVideo(platform::FileCache& cache, const std::string& url);

}  // namespace kivo::components

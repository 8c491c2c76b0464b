#include "kivo_components/features/prescriptions_common/prescriptions_providers.h"

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/prescriptions_repository_provider.h"

namespace kivo::components {

QCoro::Task<BodySegmentExercises> fetchPrescriptions(state::Ref ref) {
    const std::string userId = ref.watch(moduleKeysManagerProvider.select(&ModuleKeys::userId));
    // Held by value: a new configuration may replace the holder's repository meanwhile.
    const PrescriptionsRepositoryPtr repository = ref.read(prescriptionsRepositoryProvider);
    BodySegmentExercises segments = co_await repository->getBodySegmentExercises(userId);
    co_return segments;
}

QCoro::Task<prescriptions::PrescribedExercise> fetchPrescribedExercise(state::Ref ref,
                                                                       const std::int64_t& id) {
    const std::int64_t exerciseId = id;
    const PrescriptionsRepositoryPtr repository = ref.read(prescriptionsRepositoryProvider);
    prescriptions::PrescribedExercise exercise = co_await repository->getPrescribedExercise(exerciseId);
    co_return exercise;
}

namespace {
// The list's segments when it has settled data; nothing (and no watch, so no request) for
// a player without an index.
const BodySegmentExercises* settledList(state::Ref& ref, const std::optional<std::int64_t>& index,
                                        state::AsyncValue<BodySegmentExercises>& holder) {
    if (!index) return nullptr;
    holder = ref.watch(prescriptionsProvider);
    if (holder.status() != state::AsyncValue<BodySegmentExercises>::Status::Data) return nullptr;
    return holder.dataOrNull();
}
}  // namespace

prescriptions::NextPrescription buildNextPrescription(state::Ref& ref, const PrescriptionKey& key) {
    const auto& index = std::get<1>(key);
    state::AsyncValue<BodySegmentExercises> list;
    const BodySegmentExercises* segments = settledList(ref, index, list);
    if (!segments) return {};
    return prescriptions::nextPrescription(*segments, index);
}

prescriptions::PreviousPrescription buildPreviousPrescription(state::Ref& ref,
                                                              const PrescriptionKey& key) {
    const auto& index = std::get<1>(key);
    state::AsyncValue<BodySegmentExercises> list;
    const BodySegmentExercises* segments = settledList(ref, index, list);
    if (!segments) return {};
    return prescriptions::previousPrescription(*segments, index);
}

bool prefetchVideo(platform::FileCache& cache, const std::string& url) {
    const auto parsed = parseMediaUrl(QString::fromStdString(url));
    if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https") ||
        cache.isDownloading(*parsed))
        return false;
    try {
        if (cache.lookupNow(*parsed)) return false;
    } catch (const platform::FileCacheError&) {
        return false;
    }
    cache.prefetch(*parsed);
    return true;
}

}  // namespace kivo::components

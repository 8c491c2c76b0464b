#include "kivo_components/services/workout_repository_provider.h"

#include "kivo_components/services/api_client_providers.h"

namespace kivo::components {

WorkoutRepositoryPtr buildWorkoutRepository(state::Ref& ref) {
    // The handle of a kept-alive holder that watches nothing stays mounted for the
    // container's life; once the container is gone, read throws and the operation fails.
    return std::make_shared<const workout::WorkoutRepository>(
        [ref]() -> std::shared_ptr<const api::EnvelopeClient> {
            return ref.read(envelopeClientProvider);
        });
}

}  // namespace kivo::components

#include "kivo_components/services/usage_data_manager.h"

#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/api_client_providers.h"

#include "kivo_api/resources/events_resource.h"

namespace kivo::components {

namespace {

// Fire and forget: a failed post changes nothing and is shown nowhere. The client is held
// by value so a new configuration cannot pull it away mid-request.
QCoro::Task<> postEvent(std::shared_ptr<api::KivoApi> client, api::UserEvent event) {
    try {
        co_await client->eventsResource().submitEvent(event);
    } catch (...) {
    }
}

}  // namespace

void UsageDataManager::count(api::UsageData next, const char* eventName) {
    setState(next);
    const state::Ref r = ref();
    if (!r.mounted()) return;
    try {
        // Every configuration message resets the counters through the host channel, so the
        // user id and client are read, not watched.
        const auto userId = r.read(moduleKeysManagerProvider).userId;
        const auto client = r.read(apiClientProvider);
        postEvent(client, api::UserEvent{.userId = userId, .name = eventName});
    } catch (...) {
        // No usable client (an unparsable base URL): the count stands, nothing is posted.
    }
}

void UsageDataManager::incrementAssessmentsStarted() {
    count(state().copyWith({.assessmentsStarted = state().assessmentsStarted + 1}),
          "assessment_started");
}

void UsageDataManager::incrementAssessmentsSubmitted() {
    count(state().copyWith({.assessmentsSubmitted = state().assessmentsSubmitted + 1}),
          "assessment_submitted");
}

void UsageDataManager::incrementWorkoutsStarted() {
    count(state().copyWith({.workoutsStarted = state().workoutsStarted + 1}), "workout_started");
}

void UsageDataManager::incrementWorkoutsCompleted() {
    count(state().copyWith({.workoutsCompleted = state().workoutsCompleted + 1}),
          "workout_completed");
}

}  // namespace kivo::components

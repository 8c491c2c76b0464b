#pragma once
// The usage counters of this module session, and the user event posted at each count.

#include "kivo_api/models/events/usage_data.h"
#include "kivo_api/models/events/user_event.h"

#include "state/container.h"

namespace kivo::components {

class UsageDataManager : public state::Notifier<api::UsageData> {
public:
    api::UsageData build() { return api::UsageData{}; }

    void incrementAssessmentsStarted();
    void incrementAssessmentsSubmitted();
    void incrementWorkoutsStarted();
    void incrementWorkoutsCompleted();

private:
    void count(api::UsageData next, const char* eventName);
};

inline const state::NotifierProvider<UsageDataManager> usageDataManagerProvider{
    "usageDataManagerProvider", {.keepAlive = true}};

}  // namespace kivo::components

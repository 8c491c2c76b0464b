#pragma once
// The health score screen's data: healthScoreControllerProvider (async notifier,
// auto-dispose) fetches the score, then the body flags, of the module keys' user (a change of
// the user id fetches again) and lists the short list; setList switches between the short
// and the full list while it holds data.

#include "kivo_components/features/health_score/health_score_models.h"

#include "state/container.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kivo::components {

class HealthScoreController : public state::AsyncNotifier<health_score::HealthScoreState> {
public:
    QCoro::Task<health_score::HealthScoreState> build();

    // The full list (showAll) or the short one, with the same score and total. Nothing while
    // the state holds no data.
    void setList(bool showAll);

    const std::vector<health_score::UserBodyFlag>& originalUserBodyFlags() const {
        return originalUserBodyFlags_;
    }
    const std::vector<health_score::UserBodyFlag>& shortList() const { return shortList_; }

private:
    std::vector<health_score::UserBodyFlag> originalUserBodyFlags_;
    std::vector<health_score::UserBodyFlag> shortList_;
};

inline const state::AsyncNotifierProvider<HealthScoreController> healthScoreControllerProvider{
    "healthScoreControllerProvider"};

}  // namespace kivo::components

#include "kivo_components/features/workout/presentation/session_overview/session_overview_screen.h"

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_loading_controller.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

namespace kivo::components {

SessionOverviewModel::~SessionOverviewModel() { unbind(); }

void SessionOverviewModel::bind() {
    watch(buildrSessionLoadingControllerProvider, [this](const state::AsyncValue<workout::Workout>& value) {
        const auto* w = value.dataOrNull();
        if (w) {
            workout_ = *w;
            prefetch(*w);
        } else {
            workout_.reset();
        }
        update();
    });
    watch(totalWorkoutExercisesCountProvider, [this](std::int64_t count) {
        count_ = count;
        update();
    });
}

void SessionOverviewModel::update() {
    auto next = workout_ ? sessionOverviewView(*workout_, count_) : SessionOverviewView{};
    if (next == view_) return;
    view_ = std::move(next);
    emit viewChanged();
}

void SessionOverviewModel::prefetch(const workout::Workout& workout) {
    std::shared_ptr<platform::FileCache> cache;
    try {
        cache = read(fileCacheProvider);
    } catch (...) {
        return;  // no cache: the videos stream
    }
    if (!cache) return;
    for (const QString& url : workoutVideoUrls(workout)) {
        if (prefetched_.contains(url)) continue;
        prefetched_.insert(url);
        cache->prefetch(QUrl(url));
    }
}

void SessionOverviewModel::getStarted() {
    if (!isBound() || !workout_) return;
    // A second press before the session covers the overview starts nothing more.
    if (!mayAct()) return;
    auto* nav = navigatorOf(*container());
    if (!nav) return;
    read(usageDataManagerProvider.notifier()).incrementWorkoutsStarted();
    nav->push(sessionExercisesRoute());
}

void SessionOverviewModel::openExerciseInfo(int blockIndex, int exerciseIndex) {
    if (!workout_) return;
    const auto& blocks = workout_->workoutTemplateBody.workoutBlocks;
    if (blockIndex < 0 || blockIndex >= static_cast<int>(blocks.size())) return;
    const auto& exercises = blocks[static_cast<std::size_t>(blockIndex)].workoutExercises;
    if (exerciseIndex < 0 || exerciseIndex >= static_cast<int>(exercises.size())) return;
    const auto& data = exercises[static_cast<std::size_t>(exerciseIndex)].exerciseData;
    info_ = ExerciseInfoView{true, QString::fromStdString(data.name), QString::fromStdString(data.exerciseVideoUrl)};
    emit infoChanged();
}

void SessionOverviewModel::closeExerciseInfo() {
    if (!info_.open) return;
    info_.open = false;
    emit infoChanged();
}

}  // namespace kivo::components

#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_loading_controller.h"

#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_input_controller.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/workout_repository_provider.h"

#include <QObject>

#include <coroutine>

#include <optional>

namespace kivo::components {

namespace {

// Only records the frame to go on; the alarm lives in the frame itself.
struct Suspend {
    std::coroutine_handle<>* frame;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept { *frame = h; }
    void await_resume() const noexcept {}
};

QCoro::Task<> waitOnClock(std::shared_ptr<platform::Clock> clock, std::chrono::milliseconds duration) {
    if (duration <= std::chrono::milliseconds(0)) co_return;
    std::coroutine_handle<> frame;
    // The queued resume is delivered to an object of this frame: if the frame is destroyed
    // between the ring and the event loop's turn, the call is dropped with it.
    QObject resumer;
    // The frame goes on from the event loop, never inside the ring (which may run within a
    // manual clock's advance() or the alarm's own timer, and the frame destroys the alarm).
    const std::unique_ptr<platform::Alarm> alarm = clock->createAlarm([&frame, &resumer] {
        QMetaObject::invokeMethod(&resumer, [&frame] { frame.resume(); }, Qt::QueuedConnection);
    });
    alarm->setAt(clock->now() + duration);
    co_await Suspend{&frame};
}

}  // namespace

GenerationWait generationWaitOn(std::shared_ptr<platform::Clock> clock) {
    return [clock](std::chrono::milliseconds duration) { return waitOnClock(clock, duration); };
}

QCoro::Task<workout::Workout> BuildrSessionLoadingController::build() {
    // Everything this build needs lives in its own frame: the handle, not `this`.
    const state::Ref ref = this->ref();
    const std::optional<std::int64_t> templateId = ref.watch(selectedWorkoutIdProvider);

    // The answers matter only without a chosen template. A builder that does not exist has
    // none; reading it would create it and fetch its questions for nothing.
    workout::TextMap selected, equipment;
    if (!templateId && ref.container() && ref.container()->exists(buildrSessionInputControllerProvider)) {
        const auto& input = ref.read(buildrSessionInputControllerProvider.notifier());
        selected = input.selected();
        equipment = input.selectedEquipment();
    }
    const std::string userId = ref.watch(moduleKeysManagerProvider.select(&ModuleKeys::userId));
    const workout::TextMap query = workout::generationQuery(selected, equipment, userId);
    const WorkoutRepositoryPtr repository = ref.watch(workoutRepositoryProvider);
    const GenerationWait wait = ref.read(workoutGenerationWaitProvider);

    co_await wait(kWorkoutGenerationWait);
    if (!ref.mounted()) throw state::DisposedError("the generation was left during its wait");

    ref.invalidate(buildrSessionInputControllerProvider);
    ref.invalidate(validWorkoutBuildrProvider);

    if (templateId) {
        workout::Workout fromTemplate = co_await repository->getWorkout(userId, *templateId);
        co_return fromTemplate;
    }
    workout::Workout fromAnswers = co_await repository->getWorkoutFromAttributes(query);
    co_return fromAnswers;
}

std::int64_t buildTotalWorkoutExercisesCount(state::Ref& ref) {
    const auto value = ref.watch(buildrSessionLoadingControllerProvider);
    const auto* workout = value.dataOrNull();
    return workout ? workout::totalWorkoutExercises(*workout) : 0;
}

}  // namespace kivo::components

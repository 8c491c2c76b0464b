#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_input_controller.h"

#include "kivo_components/services/workout_repository_provider.h"

namespace kivo::components {

QCoro::Task<workout::Questions> BuildrSessionInputController::build() {
    const state::Ref ref = this->ref();
    const WorkoutRepositoryPtr repository = ref.watch(workoutRepositoryProvider);
    // One after the other, the attributes first; a builder dropped meanwhile asks no more.
    workout::TemplateAttributes attributes = co_await repository->fetchTemplateAttributes();
    if (!ref.mounted()) throw state::DisposedError("the builder was dropped while it loaded");
    std::vector<workout::Equipment> equipment = co_await repository->fetchEquipment();
    workout::Questions questions = workout::buildWorkoutQuestions(attributes, equipment);
    co_return questions;
}

void BuildrSessionInputController::toggleAnswer(workout::QuestionAnswer answer,
                                                bool multipleChoice) {
    if (!mounted()) return;
    const auto& current = state();
    if (current.status() != state::AsyncValue<workout::Questions>::Status::Data) return;
    setData(workout::toggleAnswer(current.value(), answer, multipleChoice));
}

workout::Questions BuildrSessionInputController::currentQuestions() const {
    if (!mounted()) return {};
    const auto& current = state();
    if (const auto* data = current.dataOrNull()) return *data;
    if (current.hasError() && current.error()) std::rethrow_exception(current.error());
    return {};
}

workout::TextMap BuildrSessionInputController::selected() const {
    return workout::selectedAttributes(currentQuestions());
}

workout::TextMap BuildrSessionInputController::selectedEquipment() const {
    return workout::selectedEquipment(currentQuestions());
}

bool buildValidWorkoutBuildr(state::Ref& ref) {
    const auto value = ref.watch(buildrSessionInputControllerProvider);
    const auto* questions = value.dataOrNull();
    return questions && workout::isValidWorkoutBuild(*questions);
}

}  // namespace kivo::components

#pragma once
// The session builder's answers: buildrSessionInputControllerProvider (async notifier,
// auto-dispose) holds the four questions, fetched from the template attributes and then the
// equipment; validWorkoutBuildrProvider says whether enough answers are selected to build.
// ("buildr" is the product's own spelling.)

#include "kivo_components/features/workout/presentation/workout_buildr/session_builder_rules.h"

#include "state/container.h"

#include <QCoro/QCoroTask>

namespace kivo::components {

class BuildrSessionInputController : public state::AsyncNotifier<workout::Questions> {
public:
    QCoro::Task<workout::Questions> build();

    // The tapped answer toggled (see workout::toggleAnswer); only while there is data and
    // nothing loads.
    void toggleAnswer(workout::QuestionAnswer answer, bool multipleChoice);
    // The generation's maps from the current list: the data (also kept data while loading);
    // an error without data is raised again; nothing yet counts as no answers.
    workout::TextMap selected() const;
    workout::TextMap selectedEquipment() const;

private:
    workout::Questions currentQuestions() const;
};

inline const state::AsyncNotifierProvider<BuildrSessionInputController>
    buildrSessionInputControllerProvider{"buildrSessionInputControllerProvider"};

bool buildValidWorkoutBuildr(state::Ref& ref);

inline const state::Provider<bool> validWorkoutBuildrProvider{"validWorkoutBuildrProvider",
                                                              buildValidWorkoutBuildr};

}  // namespace kivo::components

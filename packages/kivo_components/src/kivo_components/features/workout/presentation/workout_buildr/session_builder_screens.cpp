#include "kivo_components/features/workout/presentation/workout_buildr/session_builder_screens.h"

#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_input_controller.h"
#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_loading_controller.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include <QMetaObject>

namespace kivo::components {

// ---- SessionBuilderModel ----

SessionBuilderModel::~SessionBuilderModel() { unbind(); }

void SessionBuilderModel::bind() {
    watch(buildrSessionInputControllerProvider,
          [this](const state::AsyncValue<workout::Questions>& value) {
              const auto next = state::asyncDisplay(value);
              const auto* data = value.dataOrNull();
              questions_ = data ? *data : workout::Questions{};
              updateView();
              if (next == display_) return;
              display_ = next;
              emit displayChanged();
          });
    watch(validWorkoutBuildrProvider, [this](bool valid) {
        valid_ = valid;
        updateView();
    });
}

void SessionBuilderModel::updateView() {
    auto next = sessionBuilderView(questions_, valid_, currentKey_);
    if (next == view_) return;
    view_ = std::move(next);
    emit viewChanged();
}

void SessionBuilderModel::toggleAnswer(const QString& questionId, const QString& answerId) {
    for (const auto& q : questions_) {
        if (QString::number(q.id) != questionId) continue;
        for (const auto& a : q.answers) {
            if (QString::number(a.id) != answerId) continue;
            if (auto input = notifier(buildrSessionInputControllerProvider.notifier()))
                input->toggleAnswer(a, q.multipleChoice);
            return;
        }
    }
}

void SessionBuilderModel::build() {
    if (!isBound() || !view_.buildEnabled) return;
    ++currentKey_;
    updateView();
    // From the answers, and afresh: no chosen template, no earlier workout.
    container()->invalidate(selectedWorkoutIdProvider);
    container()->invalidate(buildrSessionLoadingControllerProvider);
    if (auto* nav = navigatorOf(*container())) nav->push(sessionLoadingRoute());
}

// ---- SessionLoadingModel ----

SessionLoadingModel::~SessionLoadingModel() { unbind(); }

void SessionLoadingModel::bind() {
    watch(buildrSessionLoadingControllerProvider, [this](const state::AsyncValue<workout::Workout>& value) {
        const auto next = state::asyncDisplay(value);
        if (next != display_) {
            display_ = next;
            emit displayChanged();
        }
        // Any state that carries a workout (also one kept while loading or failing again)
        // hands over to the overview. On the next turn: this may run while the page is
        // still being built.
        if (value.hasData() && !replaced_) {
            replaced_ = true;
            QMetaObject::invokeMethod(this, &SessionLoadingModel::showOverview, Qt::QueuedConnection);
        }
    });
}

void SessionLoadingModel::showOverview() {
    // Only this page is replaced: not a route that covers it, nor one that replaced it. An
    // answer that comes while the page still slides in waits for its entrance.
    whenMayAct([this] {
        if (auto* nav = navigatorOf(*container())) nav->replace(sessionOverviewRoute());
    });
}

void SessionLoadingModel::goBack() {
    if (!isBound()) return;
    auto* nav = navigatorOf(*container());
    if (nav && nav->canPop())
        nav->pop();
    else
        read(closeModuleProvider)();
}

}  // namespace kivo::components

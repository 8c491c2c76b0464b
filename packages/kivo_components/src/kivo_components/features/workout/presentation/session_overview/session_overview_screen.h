#pragma once
// The C++ side of the session overview (route "buildr-session-overview"), declared once by
// SessionDetailsPage.qml: the generated workout as a view, the exercise video dialog, and
// "Get Started". While the user reads it, every exercise video of the workout is fetched
// into the file cache, so the session never waits for a download.

#include "kivo_components/features/workout/presentation/session_overview/session_overview_views.h"

#include "state/qml_screen.h"

#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

class SessionOverviewModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::SessionOverviewView view READ view NOTIFY viewChanged)
    Q_PROPERTY(kivo::components::ExerciseInfoView info READ info NOTIFY infoChanged)

public:
    using ScreenModel::ScreenModel;
    ~SessionOverviewModel() override;

    const SessionOverviewView& view() const { return view_; }
    const ExerciseInfoView& info() const { return info_; }

    // Counts a started workout (each press) and opens the session.
    Q_INVOKABLE void getStarted();
    // An exercise row's info button, and the dialog's close control.
    Q_INVOKABLE void openExerciseInfo(int blockIndex, int exerciseIndex);
    Q_INVOKABLE void closeExerciseInfo();

signals:
    void viewChanged();
    void infoChanged();

protected:
    void bind() override;

private:
    void update();
    void prefetch(const workout::Workout& workout);

    std::optional<workout::Workout> workout_;
    std::int64_t count_ = 0;
    SessionOverviewView view_;
    ExerciseInfoView info_;
    QSet<QString> prefetched_;
};

}  // namespace kivo::components

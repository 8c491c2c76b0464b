#pragma once
// The C++ side of the sessions screen (route "minis", SessionsPage.qml): the display
// (loading / error / data), the view, and open(templateId), which selects the session and
// opens its generation on top of the sessions screen.

#include "kivo_components/features/workout/presentation/workout_pregenerated/workout_pregenerated_views.h"

#include "state/qml_screen.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

class SessionsPageModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(kivo::components::SessionsPageModel)
    Q_PROPERTY(kivo::state::AsyncDisplay::Value display READ display NOTIFY displayChanged)
    Q_PROPERTY(kivo::components::WorkoutPregeneratedView view READ view NOTIFY viewChanged)

public:
    using ScreenModel::ScreenModel;
    ~SessionsPageModel() override;
    // The page's model, from its tiles and rows: SessionsPageModel.open(templateId).
    static SessionsPageModel* qmlAttachedProperties(QObject* o) {
        return state::nearestInContext<SessionsPageModel>(o);
    }

    state::AsyncDisplay::Value display() const { return display_; }
    const WorkoutPregeneratedView& view() const { return view_; }

    // A tap on a tile or a row (the id as the view gives it). Opens one generation however
    // many taps arrive while this screen is covered; an id that is not listed opens nothing.
    Q_INVOKABLE void open(const QString& templateId);

signals:
    void displayChanged();
    void viewChanged();

protected:
    void bind() override;

private:
    bool lists(const QString& templateId) const;

    state::AsyncDisplay::Value display_ = state::AsyncDisplay::Loading;
    WorkoutPregeneratedView view_;
};

}  // namespace kivo::components

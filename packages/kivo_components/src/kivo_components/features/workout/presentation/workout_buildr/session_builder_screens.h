#pragma once
// The C++ side of the session builder's screens, one model per screen, declared once by the
// screen's QML. Each watches its holders, exposes one typed view and typed operations, and
// makes every transition itself; the QML lays out, binds and calls.
//
//   SessionBuilderModel   SessionBuilderPage.qml (and SessionBuilderInput.qml)
//                         display, view; toggleAnswer(questionId, answerId), build()
//   SessionLoadingModel   SessionLoadingPage.qml
//                         display; goBack(); puts the overview in its place once a workout
//                         is there

#include "kivo_components/features/workout/presentation/workout_buildr/session_builder_views.h"

#include "state/qml_screen.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

// Route "session-builder".
class SessionBuilderModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::state::AsyncDisplay::Value display READ display NOTIFY displayChanged)
    Q_PROPERTY(kivo::components::SessionBuilderView view READ view NOTIFY viewChanged)

public:
    using ScreenModel::ScreenModel;
    ~SessionBuilderModel() override;

    state::AsyncDisplay::Value display() const { return display_; }
    const SessionBuilderView& view() const { return view_; }
    // Panels are rebuilt, all closed, after every build (the list's key only grows).
    int currentKey() const { return currentKey_; }

    // A tap on an answer button (ids as the view gives them).
    Q_INVOKABLE void toggleAnswer(const QString& questionId, const QString& answerId);
    // "BUILD SESSION": closes every panel, forgets a chosen template and an earlier workout,
    // and opens the generation. Nothing while building is not allowed.
    Q_INVOKABLE void build();

signals:
    void displayChanged();
    void viewChanged();

protected:
    void bind() override;

private:
    void updateView();

    state::AsyncDisplay::Value display_ = state::AsyncDisplay::Loading;
    workout::Questions questions_;
    bool valid_ = false;
    int currentKey_ = 0;
    SessionBuilderView view_;
};

// Route "buildr-session-loading".
class SessionLoadingModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::state::AsyncDisplay::Value display READ display NOTIFY displayChanged)

public:
    using ScreenModel::ScreenModel;
    ~SessionLoadingModel() override;

    state::AsyncDisplay::Value display() const { return display_; }

    // "GO BACK" on the not-found page: the previous screen, or, when this page is the first
    // one (starting page "workout"), the module closes.
    Q_INVOKABLE void goBack();

signals:
    void displayChanged();

protected:
    void bind() override;

private:
    void showOverview();

    state::AsyncDisplay::Value display_ = state::AsyncDisplay::Loading;
    bool replaced_ = false;
};

}  // namespace kivo::components

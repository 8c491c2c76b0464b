#pragma once
// The C++ side of the workout session's screens, one model per screen, declared once by the
// screen's QML:
//
//   SessionExercisesModel        SessionExercisesPage.qml: which screen shows (view), the
//                                empty state's goBack(); keeps the screen awake from the
//                                first phase screen to the completion screen
//   SessionCountdownModel        WorkoutSessionShowPhaseScreen.qml (kind Phase: the welcome
//                                sound) and WorkoutSessionComingUpScreen.qml (kind ComingUp):
//                                the 6 s countdown, next(), back()
//   WorkoutExerciseScreenModel   WorkoutSessionShowExerciseScreenContent.qml: the exercise
//                                (one typed input) and its player, an ExercisePlayerModel it
//                                sets up and steers: timerEnded(), forward(), previous(),
//                                the leave dialog; a move pauses the player first
//   WorkoutCompleteScreenModel   WorkoutSessionCompleteScreen.qml: the completion sound, close()
//
// Every move goes through WorkoutSessionController::handle (the session's transition table),
// on the next turn of the event loop (a tap or a countdown end replaces the very screen that
// asked); a screen moves the session once, however many taps arrive before it is replaced.

#include "kivo_components/features/workout/presentation/workout_exercise/session_services.h"
#include "kivo_components/features/workout/presentation/workout_exercise/workout_session.h"
#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_views.h"
#include "kivo_components/services/clock_provider.h"

#include "platform/services/keep_screen_on.h"
#include "platform/timing/countdown.h"

#include "state/qml_screen.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace kivo::components {

class ExercisePlayerModel;

// Route "workout-session-screen".
class SessionExercisesModel : public state::ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::WorkoutSessionPageView view READ view NOTIFY viewChanged)

public:
    using ScreenModel::ScreenModel;
    ~SessionExercisesModel() override;

    const WorkoutSessionPageView& view() const { return view_; }
    // The empty state's way back: the overview.
    Q_INVOKABLE void goBack();

signals:
    void viewChanged();

protected:
    void bind() override;

private:
    void show(const workout::WorkoutSessionState& state);

    WorkoutSessionPageView view_;
    std::optional<platform::KeepScreenOn::Hold> awake_;
    bool left_ = false;
};

// What the session's screens share: moving the session once, and carrying out the closing
// calls of the transition table.
class WorkoutSessionScreenModel : public state::ScreenModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using ScreenModel::ScreenModel;
    // The screen asked the session to move (tests).
    bool moved() const { return hasLeftScreen(); }

protected:
    // Posts `event` to the session (next turn); the first event that makes a call wins. A
    // timer's end that comes while the page is still entering goes once it has entered.
    void post(workout::SessionEvent event);
    // Closes the session page (and the overview too): the module closes when nothing is
    // left below.
    void closePages(int count);

private:
    void apply(workout::SessionEvent event);
};

// The phase and coming-up screens.
class SessionCountdownModel : public WorkoutSessionScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kivo::components::SessionScreen::Value kind READ kind WRITE setKind NOTIFY inputsChanged)
    // The controller's seconds; the countdown is preset to (seconds + 1) x 1000 ms.
    Q_PROPERTY(int seconds READ seconds WRITE setSeconds NOTIFY inputsChanged)
    Q_PROPERTY(QString timerText READ timerText NOTIFY timerTextChanged)

public:
    using WorkoutSessionScreenModel::WorkoutSessionScreenModel;
    ~SessionCountdownModel() override;

    SessionScreen::Value kind() const { return kind_; }
    void setKind(SessionScreen::Value k);
    int seconds() const { return seconds_; }
    void setSeconds(int s);
    QString timerText() const { return timerText_; }

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();

    const platform::Countdown* countdown() const { return countdown_.get(); }

signals:
    void inputsChanged();
    void timerTextChanged();

protected:
    void bind() override;

private:
    void setTimerText(std::int64_t seconds);

    SessionScreen::Value kind_ = SessionScreen::Phase;
    int seconds_ = 0;
    QString timerText_;
    std::shared_ptr<platform::Clock> clock_;
    std::unique_ptr<platform::Countdown> countdown_;
    std::unique_ptr<SessionSound> sound_;
    QMetaObject::Connection lifecycle_;
};

// The exercise screen's content.
class WorkoutExerciseScreenModel : public WorkoutSessionScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The exercise, and its cached video file ("" for none: the player streams).
    Q_PROPERTY(kivo::components::ExerciseScreenView exercise READ exercise WRITE setExercise NOTIFY inputsChanged)
    Q_PROPERTY(QString videoFile READ videoFile WRITE setVideoFile NOTIFY inputsChanged)
    // The model that plays the exercise; it gets the exercise from here, before it starts.
    Q_PROPERTY(kivo::components::ExercisePlayerModel* player READ player WRITE setPlayer NOTIFY inputsChanged)
    // The window's height: the video box follows it.
    Q_PROPERTY(qreal screenHeight READ screenHeight WRITE setScreenHeight NOTIFY screenHeightChanged)
    Q_PROPERTY(int videoBoxSize READ videoBoxSize NOTIFY screenHeightChanged)
    Q_PROPERTY(bool leaveDialogOpen READ leaveDialogOpen NOTIFY leaveDialogOpenChanged)

public:
    using WorkoutSessionScreenModel::WorkoutSessionScreenModel;

    const ExerciseScreenView& exercise() const { return exercise_; }
    void setExercise(const ExerciseScreenView& exercise);
    QString videoFile() const { return videoFile_; }
    void setVideoFile(const QString& file);
    ExercisePlayerModel* player() const;
    void setPlayer(ExercisePlayerModel* player);

    qreal screenHeight() const { return screenHeight_; }
    void setScreenHeight(qreal h);
    int videoBoxSize() const { return exerciseVideoBoxSize(screenHeight_); }
    bool leaveDialogOpen() const { return leaveOpen_; }

    // The exercise's countdown reached 0 (the player's end comes here), and the forward
    // control: the next exercise, or the completion when this is the last one. Forward
    // pauses the player first.
    Q_INVOKABLE void timerEnded();
    Q_INVOKABLE void forward();
    // The previous control's double tap: the player pauses, then the exercise before
    // (nothing on exercise 1).
    Q_INVOKABLE void previous();
    // The back button: the player pauses, then the leave dialog opens.
    Q_INVOKABLE void back();
    // "Stay and Finish": the dialog closes and the player plays on.
    Q_INVOKABLE void stay();
    // The dialog's own close control: it closes; the player stays paused.
    Q_INVOKABLE void closeLeaveDialog();
    // "Leave Anyway": back to the overview; nothing is recorded.
    Q_INVOKABLE void leave();

signals:
    void inputsChanged();
    void screenHeightChanged();
    void leaveDialogOpenChanged();

protected:
    void bind() override {}

private:
    void givePlayerTheExercise();
    void pausePlayer();

    ExerciseScreenView exercise_;
    QString videoFile_;
    QPointer<ExercisePlayerModel> player_;
    qreal screenHeight_ = 0;
    bool leaveOpen_ = false;
    bool left_ = false;
};

class WorkoutCompleteScreenModel : public WorkoutSessionScreenModel {
    Q_OBJECT
    QML_ELEMENT

public:
    using WorkoutSessionScreenModel::WorkoutSessionScreenModel;
    ~WorkoutCompleteScreenModel() override;

    // Back to the screen that opened the overview.
    Q_INVOKABLE void close();

protected:
    void bind() override;

private:
    std::unique_ptr<SessionSound> sound_;
    QMetaObject::Connection lifecycle_;
};

}  // namespace kivo::components

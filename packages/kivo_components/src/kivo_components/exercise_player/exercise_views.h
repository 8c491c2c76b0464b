#pragma once
// What the timed exercise's screens show, one typed view each (QML reads model.view.<name>;
// exercise_screens.h has the models).

#include "exercise/audio_settings.h"
#include "exercise/exercise_machine.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

// Which screen plays the exercise, as QML names it: ExerciseKind.Prescription / .Workout.
namespace ExerciseKind {
Q_NAMESPACE
QML_ELEMENT
enum Value { Prescription, Workout };
Q_ENUM_NS(Value)
}  // namespace ExerciseKind

constexpr exercise::ExerciseScreenKind fromQml(ExerciseKind::Value k) {
    return k == ExerciseKind::Workout ? exercise::ExerciseScreenKind::workout
                                      : exercise::ExerciseScreenKind::prescription;
}

// The video of the exercise, as the screen draws it: a spinner, the picture, or nothing.
namespace ExerciseVideoState {
Q_NAMESPACE
QML_ELEMENT
enum Value { Loading, Ready, Failed };
Q_ENUM_NS(Value)
}  // namespace ExerciseVideoState

// The audio settings sheet: the sheet's texts and the three flags of its holder.
struct AudioSettingsSheetView {
    Q_GADGET
    QML_VALUE_TYPE(audioSettingsSheetView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString explanation MEMBER explanation)
    Q_PROPERTY(QString confirmText MEMBER confirmText)
    Q_PROPERTY(bool audioName MEMBER audioName)
    Q_PROPERTY(bool timingCues MEMBER timingCues)
    Q_PROPERTY(bool formTips MEMBER formTips)

public:
    QString title{};
    QString explanation{};
    QString confirmText{};
    bool audioName = true;
    bool timingCues = true;
    bool formTips = true;
    bool operator==(const AudioSettingsSheetView&) const = default;
};

// The prescription sheet writes a straight apostrophe and "CONFIRM", the workout sheet a
// typographic one and "Confirm".
AudioSettingsSheetView audioSettingsSheetView(exercise::ExerciseScreenKind kind,
                                              const exercise::AudioSettings& settings);

// The exercise player, everything but the timer text (which has its own, per-second stream).
struct ExercisePlayerView {
    Q_GADGET
    QML_VALUE_TYPE(exercisePlayerView)
    Q_PROPERTY(bool playing MEMBER playing)
    Q_PROPERTY(bool showCues MEMBER showCues)
    Q_PROPERTY(bool settingsOpen MEMBER settingsOpen)
    Q_PROPERTY(kivo::components::ExerciseVideoState::Value videoState MEMBER videoState)
    Q_PROPERTY(qreal videoAspectRatio MEMBER videoAspectRatio)
    Q_PROPERTY(QString infoIcon MEMBER infoIcon)
    Q_PROPERTY(bool ended MEMBER ended)

public:
    bool playing = false;       // the countdown runs: the pause icon
    bool showCues = false;      // the cue list instead of the timer and the controls
    bool settingsOpen = false;  // the audio settings sheet is up
    ExerciseVideoState::Value videoState = ExerciseVideoState::Loading;
    qreal videoAspectRatio = 0;
    QString infoIcon{};  // "assets/icon_info.svg", or "assets/clock_icon.svg" with the cues
    bool ended = false;  // the countdown reached 0 and has not been started again
    bool operator==(const ExercisePlayerView&) const = default;
};

// The countdown's whole seconds in the minutes format: 75 gives "1:15".
QString exerciseTimerText(std::int64_t seconds);

}  // namespace kivo::components

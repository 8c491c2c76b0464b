#pragma once
// What the workout session's screens show, one typed view per screen (QML reads
// model.view.<property>); the session page's view says which screen shows and carries the
// data of that one. Pure functions of the session's states.

#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_state.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

// Which screen the session page shows: SessionScreen.Phase, ... in QML. Empty: the workout
// has nothing to play (or no workout was generated).
namespace SessionScreen {
Q_NAMESPACE
QML_ELEMENT
enum Value { Phase, ComingUp, Exercise, Complete, Empty };
Q_ENUM_NS(Value)
}  // namespace SessionScreen

struct PhaseScreenView {
    Q_GADGET
    QML_VALUE_TYPE(phaseScreenView)
    Q_PROPERTY(int seconds MEMBER seconds)
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(QString phaseText MEMBER phaseText)
    Q_PROPERTY(QString blockName MEMBER blockName)

public:
    int seconds = 0;
    QString caption{};    // "STARTING IN"
    QString phaseText{};  // "Phase 1 / 2"
    QString blockName{};  // title-cased
    bool operator==(const PhaseScreenView&) const = default;
};

struct ComingUpScreenView {
    Q_GADGET
    QML_VALUE_TYPE(comingUpScreenView)
    Q_PROPERTY(int seconds MEMBER seconds)
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString videoUrl MEMBER videoUrl)

public:
    int seconds = 0;
    QString caption{};  // "GET READY" before the first exercise, "TAKE A REST" later
    QString heading{};  // "Next Exercise"
    QString name{};
    QString videoUrl{};
    bool operator==(const ComingUpScreenView&) const = default;
};

struct ExerciseScreenView {
    Q_GADGET
    QML_VALUE_TYPE(exerciseScreenView)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString blockTitle MEMBER blockTitle)
    Q_PROPERTY(QString modality MEMBER modality)
    Q_PROPERTY(QString moveText MEMBER moveText)
    Q_PROPERTY(QStringList cues MEMBER cues)
    Q_PROPERTY(bool firstExercise MEMBER firstExercise)
    Q_PROPERTY(int durationSeconds MEMBER durationSeconds)
    Q_PROPERTY(QString videoUrl MEMBER videoUrl)
    Q_PROPERTY(QString nameAudioUrl MEMBER nameAudioUrl)
    Q_PROPERTY(QString formTipAudioUrl MEMBER formTipAudioUrl)

public:
    QString name{};
    QString blockTitle{};  // the block's name in capitals
    QString modality{};
    QString moveText{};    // "Move 3 of 5", or "Last move"
    QStringList cues{};
    bool firstExercise = false;  // the double tap on "previous" does nothing
    int durationSeconds = 0;
    QString videoUrl{};
    QString nameAudioUrl{};
    QString formTipAudioUrl{};
    bool operator==(const ExerciseScreenView&) const = default;
};

struct SummaryRowView {
    Q_GADGET
    QML_VALUE_TYPE(summaryRowView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString icon MEMBER icon)

public:
    QString title{};
    QString value{};
    QString icon{};
    bool operator==(const SummaryRowView&) const = default;
};

struct CompleteScreenView {
    Q_GADGET
    QML_VALUE_TYPE(completeScreenView)
    Q_PROPERTY(QString workoutName MEMBER workoutName)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QList<kivo::components::SummaryRowView> rows MEMBER rows)

public:
    QString workoutName{};  // title-cased
    QString title{};        // "Complete"
    QList<SummaryRowView> rows{};  // Time, Exercises, Body Area, Focus
    bool operator==(const CompleteScreenView&) const = default;
};

struct WorkoutSessionPageView {
    Q_GADGET
    QML_VALUE_TYPE(workoutSessionPageView)
    Q_PROPERTY(kivo::components::SessionScreen::Value screen MEMBER screen)
    Q_PROPERTY(int screenKey MEMBER screenKey)
    Q_PROPERTY(kivo::components::PhaseScreenView phase MEMBER phase)
    Q_PROPERTY(kivo::components::ComingUpScreenView comingUp MEMBER comingUp)
    Q_PROPERTY(kivo::components::ExerciseScreenView exercise MEMBER exercise)
    Q_PROPERTY(kivo::components::CompleteScreenView complete MEMBER complete)

public:
    SessionScreen::Value screen = SessionScreen::Empty;
    // A new key for every state published: each one shows a fresh screen (going back to the
    // previous exercise starts its countdown and players again).
    int screenKey = 0;
    PhaseScreenView phase{};
    ComingUpScreenView comingUp{};
    ExerciseScreenView exercise{};
    CompleteScreenView complete{};
    bool operator==(const WorkoutSessionPageView&) const = default;
};

PhaseScreenView phaseScreenView(const workout::ShowPhase& s);
ComingUpScreenView comingUpScreenView(const workout::ComingUp& s);
ExerciseScreenView exerciseScreenView(const workout::ShowExercise& s);
CompleteScreenView completeScreenView(const workout::SessionComplete& s);
WorkoutSessionPageView sessionPageView(const workout::WorkoutSessionState& state, int screenKey);

// The exercise video's square box: 200 on a screen less than 670 high, else 375.
int exerciseVideoBoxSize(qreal screenHeight);

}  // namespace kivo::components

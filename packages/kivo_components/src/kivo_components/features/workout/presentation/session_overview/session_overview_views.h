#pragma once
// What the session overview shows (QML reads model.view.<property>), a pure function of the
// generated workout and its exercise count.

#include "workout_repository/workout_models.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace kivo::components {

// One exercise row (ListItemExercise).
struct OverviewExerciseView {
    Q_GADGET
    QML_VALUE_TYPE(overviewExerciseView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl)
    Q_PROPERTY(int blockIndex MEMBER blockIndex)
    Q_PROPERTY(int exerciseIndex MEMBER exerciseIndex)

public:
    QString title{};
    QString imageUrl{};
    int blockIndex = 0;     // with exerciseIndex: what the info button names
    int exerciseIndex = 0;
    bool operator==(const OverviewExerciseView&) const = default;
};

struct OverviewBlockView {
    Q_GADGET
    QML_VALUE_TYPE(overviewBlockView)
    Q_PROPERTY(QString blockName MEMBER blockName)
    Q_PROPERTY(QVariantList exercises MEMBER exercises)

public:
    QString blockName{};
    QVariantList exercises{};  // OverviewExerciseView
    bool operator==(const OverviewBlockView&) const = default;
};

// One row of the overview's list: a block's name, or one of its exercises.
struct OverviewRowView {
    Q_GADGET
    QML_VALUE_TYPE(overviewRowView)
    Q_PROPERTY(bool isHeading MEMBER isHeading)
    Q_PROPERTY(QString blockName MEMBER blockName)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl)
    Q_PROPERTY(int blockIndex MEMBER blockIndex)
    Q_PROPERTY(int exerciseIndex MEMBER exerciseIndex)

public:
    bool isHeading = false;
    QString blockName{};
    QString title{};
    QString imageUrl{};
    int blockIndex = 0;
    int exerciseIndex = 0;
    bool operator==(const OverviewRowView&) const = default;
};

struct SessionOverviewView {
    Q_GADGET
    QML_VALUE_TYPE(sessionOverviewView)
    Q_PROPERTY(bool hasWorkout MEMBER hasWorkout)
    Q_PROPERTY(QString areaOfBody MEMBER areaOfBody)
    Q_PROPERTY(QString workoutName MEMBER workoutName)
    Q_PROPERTY(QString durationText MEMBER durationText)
    Q_PROPERTY(QString exercisesText MEMBER exercisesText)
    Q_PROPERTY(QString modality MEMBER modality)
    Q_PROPERTY(QString equipmentText MEMBER equipmentText)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QVariantList blocks MEMBER blocks)
    Q_PROPERTY(QVariantList rows MEMBER rows)

public:
    bool hasWorkout = false;
    QString areaOfBody{};     // title-cased
    QString workoutName{};    // title-cased
    QString durationText{};   // "30 minutes"
    QString exercisesText{};  // "5 exercises"
    QString modality{};
    QString equipmentText{};  // one label per line, "None" without any
    QString description{};
    QVariantList blocks{};    // OverviewBlockView
    QVariantList rows{};      // OverviewRowView: the blocks flattened, as the list draws them
    bool operator==(const SessionOverviewView&) const = default;
};

// The exercise video dialog of an info button.
struct ExerciseInfoView {
    Q_GADGET
    QML_VALUE_TYPE(exerciseInfoView)
    Q_PROPERTY(bool open MEMBER open)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString videoUrl MEMBER videoUrl)

public:
    bool open = false;
    QString name{};
    QString videoUrl{};
    bool operator==(const ExerciseInfoView&) const = default;
};

SessionOverviewView sessionOverviewView(const workout::Workout& workout, std::int64_t exerciseCount);

// Every exercise video of the workout, each once, in order of appearance (empty URLs left out).
QStringList workoutVideoUrls(const workout::Workout& workout);

}  // namespace kivo::components

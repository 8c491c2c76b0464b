#pragma once
// What the sessions screen shows (QML reads model.view.<property>): which of the three
// displays, and the tiles and rows of the ready-made sessions. Ids reach QML as text.

#include "kivo_components/features/workout/presentation/workout_pregenerated/workout_pregenerated_controller.h"

#include <QMetaType>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace kivo::components {

// PregeneratedContent.Empty, .AllWorkouts or .Sections in QML.
namespace PregeneratedContent {
Q_NAMESPACE
QML_ELEMENT
enum Value { Empty, AllWorkouts, Sections };
Q_ENUM_NS(Value)
}  // namespace PregeneratedContent

// One session: a tile (WorkoutItem) or a recommended row (WorkoutRecommendedItem).
struct WorkoutTileView {
    Q_GADGET
    QML_VALUE_TYPE(workoutTileView)
    Q_PROPERTY(QString templateId MEMBER templateId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl)
    Q_PROPERTY(bool hasImage READ hasImage)
    Q_PROPERTY(QString durationText MEMBER durationText)

public:
    QString templateId{};    // decimal text of the 64-bit id
    QString name{};
    QString description{};
    QString imageUrl{};
    QString durationText{};  // "20 min"
    bool hasImage() const { return !imageUrl.isEmpty(); }
    bool operator==(const WorkoutTileView&) const = default;
};

// One category with its tiles.
struct WorkoutSectionView {
    Q_GADGET
    QML_VALUE_TYPE(workoutSectionView)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QList<kivo::components::WorkoutTileView> workouts MEMBER workouts)

public:
    QString name{};
    QList<WorkoutTileView> workouts{};
    bool operator==(const WorkoutSectionView&) const = default;
};

struct WorkoutPregeneratedView {
    Q_GADGET
    QML_VALUE_TYPE(workoutPregeneratedView)
    // A PregeneratedContent value (an int: the 6.4 QML compiler cannot read an enum from a
    // value type).
    Q_PROPERTY(int content READ contentValue)
    Q_PROPERTY(QList<kivo::components::WorkoutTileView> workouts MEMBER workouts)
    Q_PROPERTY(QList<kivo::components::WorkoutTileView> recommended MEMBER recommended)
    Q_PROPERTY(QList<kivo::components::WorkoutSectionView> categories MEMBER categories)

public:
    PregeneratedContent::Value content = PregeneratedContent::Empty;
    int contentValue() const { return content; }
    QList<WorkoutTileView> workouts{};        // the grid of all workouts
    QList<WorkoutTileView> recommended{};     // "Recommended for you"
    QList<WorkoutSectionView> categories{};
    // The rows of the lazy list take their entry by index; outside the list (a row that the
    // list is about to drop) they get an empty one.
    Q_INVOKABLE kivo::components::WorkoutTileView workoutAt(int index) const { return entryOf(workouts, index); }
    Q_INVOKABLE kivo::components::WorkoutTileView recommendedAt(int index) const {
        return entryOf(recommended, index);
    }
    Q_INVOKABLE kivo::components::WorkoutSectionView categoryAt(int index) const { return entryOf(categories, index); }
    bool operator==(const WorkoutPregeneratedView&) const = default;

private:
    template <class T>
    static T entryOf(const QList<T>& list, int index) {
        return index >= 0 && index < list.size() ? list.at(index) : T{};
    }
};

WorkoutTileView workoutTileView(const workout::WorkoutTemplate& t);
// The display, in order: all three lists empty, the grid (no category configured), or the
// recommended list followed by the categories.
WorkoutPregeneratedView workoutPregeneratedView(const workout::WorkoutPregeneratedState& state);

}  // namespace kivo::components

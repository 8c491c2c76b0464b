import QtQuick
import Kivo

// A recommended session: a card in sessionsItemsBackground with a 72 by 72 picture (the
// empty-image placeholder without one), the name with the duration at the far end, and up
// to three lines of description.
RoundedContainer {
    id: root
    objectName: "workoutRecommendedItem"
    property workoutTileView workout
    color: KivoTheme.colorOr(KivoTheme.colors.sessionsItemsBackground, "white")
    interactive: true
    implicitHeight: Math.max(picture.height, texts.implicitHeight) + 24

    accessibleName: workout.name + ", " + workout.durationText
    accessibleDescription: workout.description

    CachedImage {
        id: picture
        objectName: "workoutRecommendedImage"
        x: 12
        y: 12
        width: 72
        height: 72
        imageUrl: root.workout.imageUrl
        radius: KivoTheme.smallRadius
    }
    Column {
        id: texts
        anchors.left: picture.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 12
        spacing: 4
        Item {
            width: parent.width
            height: Math.max(name.implicitHeight, duration.implicitHeight)
            KivoText {
                id: name
                objectName: "workoutRecommendedName"
                elidesByDesign: true
                Accessible.ignored: true  // said by the card's button
                width: Math.min(180, parent.width - duration.implicitWidth - 8)
                role: "titleSmall"
                color: KivoTheme.colors.kivoNavy
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                elide: Text.ElideRight
                text: root.workout.name
            }
            KivoText {
                id: duration
                objectName: "workoutRecommendedDuration"
                Accessible.ignored: true  // said by the card's button
                anchors.right: parent.right
                anchors.verticalCenter: name.verticalCenter
                role: "labelSmall"
                color: KivoTheme.colors.session
                wrapMode: Text.NoWrap
                text: root.workout.durationText
            }
        }
        KivoText {
            objectName: "workoutRecommendedDescription"
            elidesByDesign: true
            Accessible.ignored: true  // said by the card's button
            width: Math.min(200, parent.width)
            role: "bodyMedium"
            color: KivoTheme.colors.kivoGrey
            maximumLineCount: 3
            elide: Text.ElideRight
            text: root.workout.description
        }
    }
}

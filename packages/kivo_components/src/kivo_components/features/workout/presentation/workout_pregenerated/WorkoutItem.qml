import QtQuick
import Kivo

// A session tile, 160 wide: its picture (cover fit, 160 by 160, rounded) on a card in
// sessionsItemsBackground, and its name centred below; a tap on either opens it.
Item {
    id: root
    objectName: "workoutItem"
    property workoutTileView workout
    signal tapped()
    width: 160
    implicitHeight: card.height + 8 + name.implicitHeight

    RoundedContainer {
        id: card
        width: 160
        height: 160
        color: KivoTheme.colorOr(KivoTheme.colors.sessionsItemsBackground, "white")
        interactive: true
        // The tile is one button for a screen reader, named by the name below the picture.
        accessibleName: root.workout.name
        onTapped: root.tapped()
        CachedImage {
            objectName: "workoutItemImage"
            anchors.fill: parent
            imageUrl: root.workout.imageUrl
            radius: KivoTheme.mediumRadius
        }
    }
    KivoText {
        id: name
        objectName: "workoutItemName"
        anchors.top: card.bottom
        anchors.topMargin: 8
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        role: "bodyMedium"
        color: KivoTheme.colors.kivoBlack
        maximumLineCount: 2
        elide: Text.ElideRight
        text: root.workout.name
        Accessible.ignored: true  // said by the tile's button
    }
    // The name belongs to the tile: a tap on it opens the session too.
    MouseArea {
        anchors.fill: name
        onClicked: root.tapped()
    }
}

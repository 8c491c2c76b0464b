import QtQuick
import Kivo

// A card: `color` (white) with `borderRadius` (20) and the 16 % black shadow (2, 3, blur 6)
// subject to hideDropShadow; an explicit boxShadow (KivoTheme.shadow(...)) is drawn
// whatever the theme says. With interactive true the card ripples and emits tapped().
Item {
    id: root
    default property alias content: body.data
    property real borderRadius: KivoTheme.mediumRadius
    property color color: "white"
    property boxShadow boxShadow: KivoTheme.noShadow
    property bool interactive: false
    // An interactive card is one button for a screen reader: its name and description.
    property string accessibleName
    property string accessibleDescription
    property bool accessibleShown: true
    signal tapped()

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    KivoShadow {
        objectName: "roundedContainerShadow"
        anchors.fill: card
        radius: root.borderRadius
        followTheme: !root.boxShadow.shown
        shadow: root.boxShadow.shown ? root.boxShadow : KivoTheme.shadow("#29000000", 2, 3, 6, 0)
    }
    Rectangle {
        id: card
        objectName: "roundedContainerCard"
        anchors.fill: parent
        radius: root.borderRadius
        color: root.color
    }
    Item {
        id: body
        anchors.fill: parent
    }
    Tappable {
        anchors.fill: parent
        radius: root.borderRadius
        visible: root.interactive
        enabled: root.interactive
        accessibleExposed: root.interactive
        accessibleName: root.accessibleName
        accessibleDescription: root.accessibleDescription
        accessibleShown: root.accessibleShown
        onTapped: root.tapped()
    }
}

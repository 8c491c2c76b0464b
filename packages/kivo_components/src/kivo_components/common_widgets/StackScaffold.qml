import QtQuick
import Kivo

// The frame of the health score and ready-made session screens: sheet at 200, content from
// 72, a 72-high app bar with a back button 24 from the sides and 36 from the top, no bottom
// bar. showPoweredBy and heightTop are accepted and have no effect. Content is clipped below
// the app bar, so what scrolls up never shows beside the back button.
Item {
    id: root
    objectName: "stackScaffold"
    property color backgroundColor: "white"
    required property color foregroundColor
    default property alias content: contentSlot.data
    property bool showPoweredBy: false
    property real heightTop: 200
    // Where the sheet starts: 200, or lower for a screen whose header large text makes taller.
    property real sheetTop: 200
    readonly property Item backButton: back

    // Read first (a screen reader follows this order), drawn over the content (z).
    Item {
        objectName: "stackScaffoldAppBar"
        z: 1
        x: 24
        y: 36
        width: root.width - 48
        height: 72
        CustomBackButton {
            id: back
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Rectangle { anchors.fill: parent; color: root.backgroundColor }
    Rectangle {
        objectName: "stackScaffoldSheet"
        y: root.sheetTop
        width: root.width
        height: root.height + radius
        radius: 20
        color: root.foregroundColor
    }
    Item {
        objectName: "stackScaffoldContentClip"
        y: 36 + 72
        width: root.width
        height: Math.max(0, root.height - y)
        clip: true
        Item {
            id: contentSlot
            objectName: "stackScaffoldContent"
            y: 72 - parent.y
            width: root.width
            height: root.height - 72
        }
    }
}

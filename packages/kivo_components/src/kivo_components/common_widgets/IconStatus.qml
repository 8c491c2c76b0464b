import QtQuick
import Kivo

// The completed badge: a successState circle with a white check mark. Not complete: an empty
// white circle with a successState ring.
Item {
    id: root
    property bool isComplete: true
    property real size: 25
    implicitWidth: size
    implicitHeight: size

    KivoShadow {
        anchors.fill: circle
        radius: root.size / 2
        shadow: KivoTheme.shadow("#29000000", 0, 3, 6, 0)
    }
    Rectangle {
        id: circle
        anchors.fill: parent
        radius: width / 2
        color: root.isComplete ? KivoTheme.colors.successState : "white"
        border.width: root.isComplete ? 0 : 2
        border.color: KivoTheme.colors.successState
        KivoIcon {
            visible: root.isComplete
            anchors.centerIn: parent
            width: root.size - 8
            height: root.size - 8
            asset: "assets/icon_check.svg"
            color: "white"
        }
    }
}

import QtQuick
import Kivo

// Plain close icon (no circle) for coloured headers: 20 by 20 with 16 of space on its right.
Item {
    id: root
    objectName: "closeSdkButton"
    property color iconColor: "white"
    property bool handleWithShell: true
    signal closeRequested()
    implicitWidth: 20 + 16
    implicitHeight: 20

    KivoIcon {
        width: 20
        height: 20
        asset: "assets/icon_close.svg"
        color: root.iconColor
    }
    Tappable {
        x: -8; y: -8; width: 36; height: 36
        radius: 18
        rippleColor: Qt.rgba(1, 1, 1, 0.24)
        accessibleName: "Close"
        onTapped: {
            root.closeRequested()
            if (root.handleWithShell) KivoShell.closeModule()
        }
    }
}

import QtQuick
import Kivo

// The app's outlined button: 300 by 50, radius R, a 1-wide border in the primary colour.
Item {
    id: root
    property string text
    signal clicked()
    implicitWidth: KivoTheme.buttonWidth
    implicitHeight: KivoTheme.buttonHeight

    Rectangle {
        id: face
        anchors.fill: parent
        radius: Math.min(KivoTheme.radius, height / 2)
        color: "transparent"
        border.width: 1
        border.color: KivoTheme.outlinedBorderColor
    }
    Text {
        anchors.centerIn: parent
        text: root.text
        font: KivoTheme.buttonFont
        color: KivoTheme.primaryColor
        Accessible.ignored: true  // the button below carries the label
    }
    Tappable {
        anchors.fill: parent
        radius: face.radius
        enabled: root.enabled
        accessibleName: root.text
        onTapped: root.clicked()
    }
}

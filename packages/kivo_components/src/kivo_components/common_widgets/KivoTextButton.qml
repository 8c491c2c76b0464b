import QtQuick
import Kivo

// The app's text button: 300 by 50, radius R, large label text.
Item {
    id: root
    property string text
    property color textColor: KivoTheme.primaryColor
    signal clicked()
    implicitWidth: KivoTheme.buttonWidth
    implicitHeight: KivoTheme.buttonHeight

    Text {
        anchors.centerIn: parent
        text: root.text
        font: KivoTheme.buttonFont
        color: root.enabled ? root.textColor : Qt.rgba(0, 0, 0, 0.38)
        Accessible.ignored: true  // the button below carries the label
    }
    Tappable {
        anchors.fill: parent
        radius: Math.min(KivoTheme.radius, height / 2)
        rippleColor: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.12)
        enabled: root.enabled
        accessibleName: root.text
        onTapped: root.clicked()
    }
}

import QtQuick
import Kivo

// The app's filled button: 300 by 50, radius R, elevation 6 (0 with hideDropShadow), large
// label text in white on ctaButtonActivated (ctaButtonDeactivated when disabled).
Item {
    id: root
    property string text
    property color backgroundColor: KivoTheme.buttonBackground
    signal clicked()
    implicitWidth: KivoTheme.buttonWidth
    implicitHeight: KivoTheme.buttonHeight
    opacity: 1

    KivoShadow {
        anchors.fill: face
        radius: face.radius
        followTheme: false
        shadow: KivoTheme.buttonElevation > 0 && root.enabled
                ? KivoTheme.shadow("#3D000000", 0, KivoTheme.buttonElevation / 2, KivoTheme.buttonElevation * 1.5, 0)
                : KivoTheme.noShadow
    }
    Rectangle {
        id: face
        objectName: "raisedButtonFace"
        anchors.fill: parent
        radius: Math.min(KivoTheme.radius, height / 2)
        color: root.enabled ? root.backgroundColor : KivoTheme.buttonDisabledBackground
        Text {
            anchors.centerIn: parent
            text: root.text
            font: KivoTheme.buttonFont
            color: root.enabled ? KivoTheme.buttonForeground : KivoTheme.buttonDisabledForeground
            Accessible.ignored: true  // the button below carries the label
        }
        Tappable {
            anchors.fill: parent
            radius: face.radius
            rippleColor: Qt.rgba(1, 1, 1, 0.24)
            enabled: root.enabled
            accessibleName: root.text
            onTapped: root.clicked()
        }
    }
}

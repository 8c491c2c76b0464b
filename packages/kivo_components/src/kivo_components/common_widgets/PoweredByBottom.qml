import QtQuick
import Kivo

// The bottom bar: "Powered by" and the small logo, 60 high with 16 of space below.
Rectangle {
    id: root
    objectName: "poweredByBottom"
    property bool showShadow: false
    property color backgroundColor: "white"
    color: backgroundColor
    implicitWidth: 390
    implicitHeight: 60 + 16

    KivoShadow {
        anchors.fill: parent
        z: -1
        shadow: root.showShadow ? KivoTheme.shadow("#29000000", 0, -2, 6, 0) : KivoTheme.noShadow
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: (60 - height) / 2
        spacing: 4
        KivoText {
            role: "bodyMedium"
            text: "Powered by"
            anchors.verticalCenter: parent.verticalCenter
        }
        Image {
            source: KivoTheme.pictureUrl("assets/kivo_logo_small.png")
            height: 16
            width: implicitHeight > 0 ? height * implicitWidth / implicitHeight : 0
            fillMode: Image.PreserveAspectFit
            sourceSize.height: 32
            anchors.verticalCenter: parent.verticalCenter
            smooth: true
        }
    }
}

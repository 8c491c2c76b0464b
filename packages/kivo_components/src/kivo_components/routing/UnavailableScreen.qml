import QtQuick
import Kivo

// Drawn for a route whose screen is not part of this build.
Rectangle {
    id: root
    // The route arguments a screen of the table may receive (64-bit numbers arrive as text).
    property string assessmentId
    property string serieId
    property string reliefId
    property string index
    property string prescribedExerciseId
    color: "white"
    objectName: "unavailableScreen"

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 24
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            color: "#4F4F4F"
            text: "This part of the module is not available yet."
        }
        Rectangle {
            objectName: "unavailableScreenGoBack"
            anchors.horizontalCenter: parent.horizontalCenter
            Accessible.role: Accessible.Button
            Accessible.ignored: KivoAccessible.hidden
            Accessible.name: "GO BACK"
            Accessible.onPressAction: KivoShell.goBackOrClose()
            width: 200; height: 50; radius: 25
            color: "#3E66B9"
            Text { anchors.centerIn: parent; color: "white"; font.pixelSize: 14; text: "GO BACK" }
            MouseArea { anchors.fill: parent; onClicked: KivoShell.goBackOrClose() }
        }
    }
}

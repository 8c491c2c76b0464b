import QtQuick
import QtQuick.Window
import Kivo

Window {
    id: window
    width: 390
    height: 844
    visible: true
    title: "KIVO SDK Module"
    color: "white"

    PoweredByBottom {
        anchors.bottom: parent.bottom
        width: parent.width
    }
}

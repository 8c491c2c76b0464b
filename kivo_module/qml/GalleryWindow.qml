import QtQuick
import QtQuick.Window
import Kivo

// kivo-host --gallery: every shared component in each of its states.
Window {
    width: 390
    height: 844
    visible: true
    title: "KIVO SDK Module: components"
    color: "white"

    ComponentGallery {
        anchors.fill: parent
    }
}

import QtQuick
import Kivo

// Shown from start until the host's configuration names another starting page.
Rectangle {
    id: root
    objectName: "splashPage"
    color: "white"

    FadingCircle {
        objectName: "splashSpinner"
        anchors.centerIn: parent
        color: "#F05449"
        size: 80
        duration: 1200
    }

    PoweredByBottom {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        showShadow: false
    }
}

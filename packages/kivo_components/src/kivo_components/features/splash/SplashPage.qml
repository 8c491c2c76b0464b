import QtQuick
import Kivo

// Shown from start until the host's configuration names another starting page.
// The first frame draws with as few pipelines as it can (a software renderer compiles each
// one then, on the way to the first frame): no page or bar background (the window is white
// already), and the spinner and the logo with one texture material, the one with opacity
// (an image at full opacity takes another).
Item {
    id: root
    objectName: "splashPage"
    opacity: 0.99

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
        backgroundColor: "transparent"
    }
}

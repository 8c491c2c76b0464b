import QtQuick
import Kivo

// The one place the tap rule lives: a touch ripple clipped to the surface's rounded shape
// (a highlight plus a disc growing from the touch point), then the tap. With
// doubleTapEnabled a single tap waits for the double-tap interval so that the two never
// both fire.
Item {
    id: root
    property real radius: 0
    property color rippleColor: Qt.rgba(0, 0, 0, 0.12)
    property bool doubleTapEnabled: false
    readonly property bool pressed: area.pressed
    signal tapped()
    signal doubleTapped()

    KivoRipplePainter {
        id: ripple
        anchors.fill: parent
        color: root.rippleColor
        cornerRadius: root.radius
        rippleRadius: 0
        highlight: 0
    }

    ParallelAnimation {
        id: spread
        NumberAnimation { target: ripple; property: "rippleRadius"; from: 0
            to: Math.sqrt(root.width * root.width + root.height * root.height); duration: 300
            easing.type: Easing.OutCubic }
        NumberAnimation { target: ripple; property: "highlight"; from: 0; to: 1; duration: 120 }
    }
    NumberAnimation {
        id: fade
        target: ripple; property: "highlight"; to: 0; duration: 200
        // A tap quicker than the disc's growth: stop the growth too, or it would leave the
        // full disc drawn after the fade.
        onFinished: { spread.stop(); ripple.rippleRadius = 0 }
    }

    Timer {
        id: singleTapTimer
        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: root.tapped()
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.enabled
        onPressed: (mouse) => {
            fade.stop()
            ripple.centerX = mouse.x
            ripple.centerY = mouse.y
            spread.restart()
        }
        onReleased: fade.restart()
        onCanceled: fade.restart()
        onClicked: {
            if (root.doubleTapEnabled) singleTapTimer.restart()
            else root.tapped()
        }
        onDoubleClicked: {
            if (!root.doubleTapEnabled) return
            singleTapTimer.stop()
            root.doubleTapped()
        }
    }
}

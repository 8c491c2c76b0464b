import QtQuick
import Kivo

// The one place the tap rule lives: a touch ripple clipped to the surface's rounded shape
// (a highlight plus a disc growing from the touch point), then the tap. With
// doubleTapEnabled a single tap waits for the double-tap interval so that the two never
// both fire.
//
// It is also the control a screen reader and a keyboard reach: a button (accessibleRole) named
// accessibleName, whose press action taps; Tab stops on it (while enabled), Enter and Space
// tap, and the focus ring in the theme's primary colour shows where the keyboard is. A surface
// whose accessible element is elsewhere (an item around it) sets accessibleExposed false.
TapSurface {
    id: root
    property real radius: 0
    property color rippleColor: Qt.rgba(0, 0, 0, 0.12)
    property bool doubleTapEnabled: false
    property bool accessibleExposed: true
    // False while the surface is scrolled out of its list's view (Tab still reaches it, and
    // brings it into view).
    property bool accessibleShown: true
    readonly property bool pressed: area.pressed
    // Set on a row of a list that its model makes again on every change (the answers of a
    // question): the new row with the key of the focused old one takes the keyboard focus.
    property string focusKey
    signal tapped()
    signal doubleTapped()

    // In the tree or not; what it says and does is TapSurface's (accessibleName, checked,
    // expanded, disabled while not enabled).
    Accessible.role: accessibleRole
    Accessible.name: accessibleName
    Accessible.ignored: !accessibleExposed || !accessibleShown || KivoAccessible.hidden
    // A screen reader's press is a tap: the same guards follow (disabled does nothing).
    onAccessiblePressed: if (root.enabled) root.tapped()
    activeFocusOnTab: accessibleExposed && enabled && visible && !KivoAccessible.hidden
    // Focus from the keyboard scrolls every list around the surface so that it is seen.
    function restoreFocus() {
        if (!focusKey || KivoAccessible.lastFocusKey !== focusKey) return
        const focused = Window.activeFocusItem
        if (!focused || focused.accessiblePressed === undefined) forceActiveFocus()
    }
    Component.onCompleted: if (focusKey) Qt.callLater(restoreFocus)
    onActiveFocusChanged: {
        if (!activeFocus) return
        if (focusKey) KivoAccessible.lastFocusKey = focusKey
        for (let p = root.parent; p; p = p.parent) {
            if (p.contentItem === undefined || p.contentY === undefined || p.contentHeight === undefined) continue
            const r = root.mapToItem(p.contentItem, 0, 0, root.width, root.height)
            if (p.contentWidth > p.width) {
                const minX = p.originX - (p.leftMargin || 0)
                const maxX = p.originX + p.contentWidth + (p.rightMargin || 0) - p.width
                if (r.x < p.contentX) p.contentX = Math.max(minX, r.x - 8)
                else if (r.x + r.width > p.contentX + p.width) p.contentX = Math.min(maxX, r.x + r.width - p.width + 8)
            }
            if (p.contentHeight > p.height) {
                const minY = p.originY - (p.topMargin || 0)
                const maxY = p.originY + p.contentHeight + (p.bottomMargin || 0) - p.height
                if (r.y < p.contentY) p.contentY = Math.max(minY, r.y - 8)
                else if (r.y + r.height > p.contentY + p.height) p.contentY = Math.min(maxY, r.y + r.height - p.height + 8)
            }
        }
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            if (root.enabled) root.tapped()
        }
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: root.radius + 3
        color: "transparent"
        border.width: 2
        border.color: KivoTheme.primaryColor
        visible: root.activeFocus
    }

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

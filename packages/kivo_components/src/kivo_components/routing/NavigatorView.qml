import QtQuick
import Kivo

// Draws a navigator's stack: every route stays alive while covered; pages slide in from the
// right, dialogs and sheets are drawn over the route below them. A screen receives its route
// arguments as initial properties of the same names (64-bit ids as text: screenArguments).
//
// Entrance: a pushed route enters until 250 ms after the first frame that drew it and until
// its slide or fade has ended (at most 1.5 s after it was made when the window draws nothing);
// then the view reports navigator.entranceFinished(routeId).
// Meanwhile the input guard above every route takes all presses, so taps queued during a
// stall or made while a page slides in never reach the new page. Screen models find their
// route through kivoRouteId (routeIdOf in C++) and act only while the navigator accepts it.
Item {
    id: view
    property var navigator: null
    clip: true

    // Keyboard: Escape (or a device's back key) is the top route's own Back (or Close)
    // control, so that it does what a tap on it does (a previous question, the leave dialog,
    // pausing a player); a dialog open over the page closes first (it takes the key itself).
    function controlIn(item, name) {
        if (!item || !item.visible) return null
        if (item.accessiblePressed !== undefined && item.enabled && item.accessibleName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = controlIn(item.children[i], name)
            if (found) return found
        }
        return null
    }
    function pressBack() {
        if (!navigator || navigator.entering) return
        for (let i = routes.count - 1; i >= 0; --i) {
            const slot = routes.itemAt(i)
            if (!slot || !slot.isTop) continue
            const control = controlIn(slot, "Back") || controlIn(slot, "Close")
            if (control) control.accessiblePressed()
            return
        }
    }
    Keys.onEscapePressed: pressBack()
    Keys.onBackPressed: pressBack()

    Repeater {
        id: routes
        model: view.navigator ? view.navigator.routes : null

        delegate: Item {
            id: slot
            required property int index
            required property string name
            required property bool isPage
            required property bool fadesIn
            required property string componentUrl
            required property var screenArguments
            required property bool isTop
            required property bool covered
            required property var routeId
            readonly property var kivoRouteId: routeId
            property bool drawn: false
            property bool settled: false  // 250 ms since the first frame

            objectName: "route-" + name
            width: view.width
            height: view.height
            z: index
            // A page hidden by a page above stays alive but is not drawn, once the page above
            // has slid in.
            visible: !covered || coverSettling.running
            // Under another route (a page or a dialog drawn over it) nothing of it is in reach.
            KivoAccessible.covered: !isTop
            onCoveredChanged: if (covered) coverSettling.restart()
            Timer { id: coverSettling; interval: 300 }

            Connections {
                target: slot.Window.window
                enabled: !slot.drawn
                function onFrameSwapped() {
                    slot.drawn = true
                    entrance.start()
                }
            }
            // Entered: 250 ms after the first frame and once the slide or fade has ended (an
            // animation runs on frames, so under load it ends later than its duration).
            function finishEntrance() {
                if (slot.settled && !slideIn.running && !fadeIn.running && view.navigator)
                    view.navigator.entranceFinished(slot.routeId)
            }
            Timer {
                id: entrance
                interval: 250
                onTriggered: {
                    slot.settled = true
                    slot.finishEntrance()
                }
            }
            // A window that draws nothing (hidden, not exposed) must not hold input forever, nor
            // one whose animations stopped with its drawing.
            Timer {
                interval: 1500
                running: true
                onTriggered: if (!slot.drawn && view.navigator) view.navigator.entranceFinished(slot.routeId)
            }
            Timer {
                interval: 4000
                running: true
                onTriggered: if (view.navigator) view.navigator.entranceFinished(slot.routeId)
            }

            Loader {
                id: loader
                anchors.fill: parent
                focus: slot.isTop
                Component.onCompleted: setSource(slot.componentUrl, slot.screenArguments)
            }

            // Pages slide in (not the first), dialogs and sheets fade in, full-screen dialogs
            // appear at once.
            Component.onCompleted: {
                if (isPage && index > 0)
                    slideIn.start()
                else if (fadesIn)
                    fadeIn.start()
            }
            NumberAnimation {
                id: slideIn
                target: slot; property: "x"; from: view.width; to: 0
                duration: 250; easing.type: Easing.OutCubic
                onStopped: slot.finishEntrance()
            }
            NumberAnimation {
                id: fadeIn
                target: slot; property: "opacity"; from: 0; to: 1; duration: 200
                onStopped: slot.finishEntrance()
            }
        }
    }

    // Above every route: while the top route enters, presses go nowhere.
    MouseArea {
        objectName: "navigatorInputGuard"
        anchors.fill: parent
        z: 1000000
        enabled: view.navigator !== null && view.navigator.entering
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => { wheel.accepted = true }
    }
}

import QtQuick
import Kivo

// Draws a navigator's stack: every route stays alive while covered; pages slide in from the
// right, dialogs and sheets are drawn over the route below them. A screen receives its route
// arguments as initial properties of the same names (64-bit ids as text: screenArguments).
Item {
    id: view
    property var navigator: null
    clip: true

    Repeater {
        model: view.navigator ? view.navigator.routes : null

        delegate: Item {
            id: slot
            required property int index
            required property string name
            required property string kindName
            required property string componentUrl
            required property var screenArguments
            required property bool isTop
            required property bool covered

            readonly property bool isPage: kindName === "page"
            objectName: "route-" + name
            width: view.width
            height: view.height
            z: index
            // A page hidden by a page above stays alive but is not drawn, once the page above
            // has slid in.
            visible: !covered || coverSettling.running
            onCoveredChanged: if (covered) coverSettling.restart()
            Timer { id: coverSettling; interval: 300 }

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
                else if (kindName === "dialog" || kindName === "bottomSheet")
                    fadeIn.start()
            }
            NumberAnimation {
                id: slideIn
                target: slot; property: "x"; from: view.width; to: 0
                duration: 250; easing.type: Easing.OutCubic
            }
            NumberAnimation {
                id: fadeIn
                target: slot; property: "opacity"; from: 0; to: 1; duration: 200
            }
        }
    }
}

import QtQuick
import Kivo

// An expandable tile driven by an ExpandedTileController: a white card (radius 20, 16/4 of
// outer space) whose header holds `title` and `trailing`, and whose content shows while
// open. A tap on an enabled tile toggles its controller and then emits tapped(); a disabled
// tile does not react.
Item {
    id: root
    objectName: "expandedTile"
    property Component title: null
    property Component trailing: null
    property Component content: null
    property ExpandedTileController controller: null
    property int index: -1
    // What a screen reader calls the header's button (the title drawn on it).
    property string accessibleName
    readonly property bool isExpanded: controller ? controller.isExpanded : false
    signal tapped()
    implicitWidth: 390
    implicitHeight: card.height + 8

    KivoShadow {
        anchors.fill: card
        radius: 20
        shadow: root.isExpanded ? KivoTheme.shadow("#29000000", 4, 6, 12, 0)
                                : KivoTheme.shadow("#29000000", 2, 3, 6, 0)
    }
    Rectangle {
        id: card
        x: 16
        y: 4
        width: root.width - 32
        height: header.height + body.height
        radius: 20
        color: "white"

        Item {
            id: header
            objectName: "expandedTileHeader"
            width: parent.width
            height: Math.max(titleLoader.height, trailingLoader.height) + 48
            Loader {
                id: titleLoader
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 48 - (trailingLoader.width + 8)
                sourceComponent: root.title
                // The header's button says the title.
                onLoaded: item.Accessible.ignored = true
            }
            Loader {
                id: trailingLoader
                anchors.right: parent.right
                anchors.rightMargin: 24 + 4
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.trailing
            }
            Tappable {
                anchors.fill: parent
                radius: 20
                rippleColor: "#EEEEEE"
                enabled: root.enabled
                accessibleName: root.accessibleName
                expandable: true
                expanded: root.isExpanded
                onTapped: {
                    if (!root.enabled) return
                    if (root.controller) root.controller.toggle()
                    root.tapped()
                }
            }
        }
        Item {
            id: body
            objectName: "expandedTileContent"
            y: header.height
            width: parent.width
            clip: true
            height: root.isExpanded ? contentLoader.height + 24 : 0
            // Nothing of a closed tile is drawn, so nothing of it reaches a screen reader.
            visible: height > 0
            // The "ease" curve: cubic Bézier (0.25, 0.1) (0.25, 1).
            Behavior on height {
                NumberAnimation {
                    duration: 200
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: [0.25, 0.1, 0.25, 1.0, 1.0, 1.0]
                }
            }
            Loader {
                id: contentLoader
                x: 24
                width: parent.width - 48
                active: root.isExpanded || body.height > 0
                sourceComponent: root.content
            }
        }
    }
}

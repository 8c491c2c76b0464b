import QtQuick
import Kivo

// A column of panel cards (radius 10, `materialGapSize` apart) of which at most one is
// open. A tap on a tappable header runs the toggle (state in C++: KivoExpansionPanelListState)
// and emits expansionCallback(index, isOpen) in its order. The body cross-fades over
// animationDuration while the card's height follows with a fast-out, slow-in curve.
Column {
    id: root
    objectName: "kivoExpansionPanelList"
    property list<KivoExpansionPanelRadio> panels
    property int animationDuration: 200
    property real expandedHeaderPadding: 0
    property color dividerColor: "transparent"
    property color iconColor: KivoTheme.colors.assessments
    property color expandIconColor: KivoTheme.colors.successState
    property real materialGapSize: 8
    // False: a closed panel's body is made when it opens and dropped once it has closed.
    property bool keepsClosedBodies: true
    readonly property var openValue: panelState.openValue
    signal expansionCallback(int index, bool isOpen)
    spacing: materialGapSize

    function values() {
        const out = []
        for (let i = 0; i < panels.length; ++i) out.push(panels[i].value)
        return out
    }
    function toggle(index) { panelState.toggle(index, values()) }
    // Opens panel `index` without an expansion callback (a selection restored from outside).
    function show(index) { if (index >= 0 && index < panels.length) panelState.show(panels[index].value) }

    KivoExpansionPanelListState {
        id: panelState
        onExpansionCallback: (index, isOpen) => root.expansionCallback(index, isOpen)
    }

    Repeater {
        model: root.panels.length
        Item {
            id: panelItem
            required property int index
            readonly property KivoExpansionPanelRadio panel: root.panels[index]
            readonly property bool isOpen: panelState.openValue !== undefined && panelState.openValue === panel.value
            objectName: "expansionPanel" + index
            width: root.width
            height: header.height + bodyClip.height

            KivoShadow {
                anchors.fill: card
                radius: 10
                shadow: panelItem.panel.elevation > 0
                        ? KivoTheme.shadow("#33000000", 0, panelItem.panel.elevation / 2,
                                           panelItem.panel.elevation * 1.5, 0)
                        : KivoTheme.noShadow
            }
            Rectangle {
                id: card
                anchors.fill: parent
                radius: 10
                color: panelItem.panel.backgroundColor
            }
            Item {
                id: header
                objectName: "expansionPanelHeader" + panelItem.index
                width: parent.width
                height: Math.max(48, headerLoader.height, icon.height) + (panelItem.isOpen ? root.expandedHeaderPadding : 0)
                Loader {
                    id: headerLoader
                    anchors.left: parent.left
                    anchors.right: icon.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: panelItem.panel.header
                    onLoaded: {
                        item.isOpen = Qt.binding(() => panelItem.isOpen)
                        if ("panel" in item) item.panel = panelItem.panel
                    }
                }
                KivoExpandIcon {
                    id: icon
                    objectName: "expansionPanelIcon" + panelItem.index
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    isExpanded: panelItem.isOpen
                    color: root.iconColor
                    expandedColor: root.expandIconColor
                    // On a header that cannot be tapped the indicator is a picture that says
                    // what it shows; on the others the header's button says it.
                    Accessible.role: Accessible.Graphic
                    Accessible.name: panelItem.isOpen ? "Collapse" : "Expand"
                    Accessible.ignored: panelItem.panel.canTapOnHeader || KivoAccessible.hidden
                }
                // The header is one button for a screen reader and the keyboard; a header
                // that cannot be tapped is there too, disabled.
                Tappable {
                    anchors.fill: parent
                    radius: 10
                    enabled: panelItem.panel.canTapOnHeader
                    accessibleName: panelItem.panel.accessibleName
                    accessibleDescription: panelItem.panel.accessibleDescription
                    expandable: true
                    expanded: panelItem.isOpen
                    onTapped: root.toggle(panelItem.index)
                }
            }
            Item {
                id: bodyClip
                y: header.height
                width: parent.width
                clip: true
                height: panelItem.isOpen ? bodyLoader.height : 0
                // Nothing of a closed panel is drawn, so nothing of it reaches a screen reader.
                visible: height > 0
                Behavior on height {
                    NumberAnimation { duration: root.animationDuration; easing.type: Easing.BezierSpline
                                      easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1, 1] }
                }
                Loader {
                    id: bodyLoader
                    objectName: "expansionPanelBody" + panelItem.index
                    width: parent.width
                    sourceComponent: panelItem.panel.body
                    active: root.keepsClosedBodies || panelItem.isOpen || bodyClip.height > 0
                    onLoaded: if ("panel" in item) item.panel = panelItem.panel
                    opacity: panelItem.isOpen ? 1 : 0
                    // Out in the first 60 % of the time, in during the last 60 %.
                    Behavior on opacity {
                        SequentialAnimation {
                            PauseAnimation { duration: bodyLoader.opacity < 0.5 ? root.animationDuration * 0.4 : 0 }
                            NumberAnimation { duration: root.animationDuration * 0.6 }
                        }
                    }
                }
            }
        }
    }
}

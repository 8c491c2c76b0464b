import QtQuick
import Kivo

// A vertical timeline: per instruction a node (white circle with a soft shadow around an
// outlined dot in indicatorColor) and its text; consecutive nodes joined by a 1-wide line in
// kivoBlack at 50 %. Scrolls when it is higher than the space given.
Flickable {
    id: root
    property list<string> instructions
    property color indicatorColor: KivoTheme.colors.assessments
    readonly property real nodeSize: 24
    contentHeight: column.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    implicitHeight: column.height

    Column {
        id: column
        width: root.width
        Repeater {
            id: rows
            model: root.instructions
            Item {
                id: row
                required property int index
                required property string modelData
                width: column.width
                height: Math.max(label.implicitHeight + 32, root.nodeSize + 16)
                readonly property real nodeY: Math.min(8, (height - root.nodeSize) / 2) + 8
                // Connector to the next node.
                Rectangle {
                    visible: row.index < rows.count - 1
                    x: root.nodeSize / 2 - 0.5
                    y: row.nodeY + root.nodeSize / 2
                    width: 1
                    height: row.height
                    color: Qt.rgba(KivoTheme.colors.kivoBlack.r, KivoTheme.colors.kivoBlack.g,
                                   KivoTheme.colors.kivoBlack.b, 0x80 / 255)
                }
                KivoShadow {
                    x: 0; y: row.nodeY
                    width: root.nodeSize; height: root.nodeSize
                    radius: root.nodeSize / 2
                    shadow: KivoTheme.shadow("#29000000", 0, 2, 4, 0)
                }
                Rectangle {
                    objectName: "instructionNode"
                    x: 0; y: row.nodeY
                    width: root.nodeSize; height: root.nodeSize
                    radius: width / 2
                    color: "white"
                    Rectangle {
                        anchors.centerIn: parent
                        width: 16; height: 16; radius: 8
                        color: "white"
                        border.width: 1
                        border.color: root.indicatorColor
                    }
                }
                KivoText {
                    id: label
                    objectName: "instructionText"
                    role: "bodyMedium"
                    text: row.modelData
                    x: root.nodeSize + 16
                    y: 16
                    width: row.width - x
                }
            }
        }
    }
}

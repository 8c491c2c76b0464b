import QtQuick
import Kivo

// A summary row of the completion screen: icon, title and value, and the completed badge,
// in the width ratio 1 : 4 : 1.
Item {
    id: root
    property string iconPath
    property string title
    property string subtitle
    width: parent ? parent.width : 300
    implicitHeight: 64
    Accessible.role: Accessible.StaticText
    Accessible.ignored: KivoAccessible.hidden
    Accessible.name: title + " " + subtitle

    KivoShadow {
        anchors.fill: card
        radius: card.radius
        shadow: KivoTheme.shadow("#29000000", 2, 3, 6, 0)
    }
    Rectangle {
        id: card
        anchors.fill: parent
        radius: KivoTheme.mediumRadius
        color: KivoTheme.colorOr(KivoTheme.colors.sessionsItemsBackground, "white")
        Row {
            id: row
            anchors.fill: parent
            anchors.margins: 12
            readonly property real unit: width / 6
            Item {
                width: row.unit
                height: parent.height
                KivoIcon {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    asset: root.iconPath
                    color: KivoTheme.colors.iconsColor
                }
            }
            Row {
                width: row.unit * 4
                height: parent.height
                KivoText {
                    objectName: "cardListTileTitle"
                    width: parent.width * 3 / 5
                    anchors.verticalCenter: parent.verticalCenter
                    role: "titleLarge"
                    color: KivoTheme.colors.kivoNavy
                    text: root.title
                }
                KivoText {
                    objectName: "cardListTileValue"
                    width: parent.width * 2 / 5
                    anchors.verticalCenter: parent.verticalCenter
                    role: "bodyMedium"
                    wrapMode: Text.WordWrap
                    text: root.subtitle
                }
            }
            Item {
                width: row.unit
                height: parent.height
                IconStatus {
                    anchors.centerIn: parent
                    isComplete: true
                    size: 25
                }
            }
        }
    }
}

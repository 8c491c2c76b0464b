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
    // 64, or taller for texts that large text makes of more lines.
    implicitHeight: Math.max(64, Math.max(title.implicitHeight, value.implicitHeight) + 24)
    Accessible.role: Accessible.StaticText
    Accessible.ignored: KivoAccessible.hidden
    Accessible.name: title + " " + subtitle

    FontMetrics { id: titleMetrics; font: KivoTheme.fonts.titleLarge }
    FontMetrics { id: valueMetrics; font: KivoTheme.fonts.bodyMedium }
    // The role's font, or a smaller one when its widest word would not fit `width`.
    function fitted(metrics, text, width) {
        if (!metrics.font.family || width <= 0) return metrics.font
        let widest = 0
        for (const word of text.split(/\s+/)) widest = Math.max(widest, metrics.advanceWidth(word))
        if (widest <= width) return metrics.font
        return KivoTheme.withPixelSize(metrics.font, Math.floor(metrics.font.pixelSize * width / widest))
    }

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
                // Whole words: a word too wide for its share is drawn smaller (large text).
                KivoText {
                    id: title
                    objectName: "cardListTileTitle"
                    font: root.fitted(titleMetrics, root.title, width)
                    width: parent.width * 3 / 5
                    anchors.verticalCenter: parent.verticalCenter
                    role: "titleLarge"
                    color: KivoTheme.colors.kivoNavy
                    text: root.title
                }
                KivoText {
                    id: value
                    objectName: "cardListTileValue"
                    font: root.fitted(valueMetrics, root.subtitle, width)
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

import QtQuick
import Kivo

// An SVG icon tinted with the theme's icon colour and, to its right, a label in body-large
// or body-medium.
Row {
    id: root
    property string asset
    property string label
    property real iconSize: 24
    property bool useTextStyleBodyLarge: false
    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.ignored: KivoAccessible.hidden
    Accessible.name: label

    KivoIcon {
        anchors.verticalCenter: parent.verticalCenter
        width: root.iconSize
        height: root.iconSize
        asset: root.asset
        color: KivoTheme.colors.iconsColor
    }
    KivoText {
        objectName: "iconLabelText"
        anchors.verticalCenter: parent.verticalCenter
        width: root.width > 0 ? Math.max(0, root.width - root.iconSize - root.spacing) : implicitWidth
        role: root.useTextStyleBodyLarge ? "bodyLarge" : "bodyMedium"
        wrapMode: Text.WordWrap
        text: root.label
    }
}

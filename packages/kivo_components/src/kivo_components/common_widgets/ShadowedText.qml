import QtQuick
import Kivo

// Text in a role of the text theme over a soft shadow (none when the theme hides drop
// shadows). The shadow is the text drawn in translucent black into a small texture and
// scaled back up, which blurs it.
Item {
    id: root
    property string text
    property string role: "headlineLarge"
    property color color: KivoTheme.colors.kivoNavy
    property int horizontalAlignment: Text.AlignHCenter
    readonly property alias label: label
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 8

    Accessible.role: Accessible.StaticText
    Accessible.ignored: KivoAccessible.hidden
    Accessible.name: text

    Item {
        objectName: "shadowedTextShadow"
        visible: !KivoTheme.hideDropShadow
        y: -2
        width: root.width
        height: label.height + 8
        layer.enabled: visible
        layer.smooth: true
        layer.textureSize: Qt.size(Math.max(1, Math.round(width / 4)), Math.max(1, Math.round(height / 4)))
        opacity: 0.22
        Text {
            y: 4
            width: parent.width
            horizontalAlignment: root.horizontalAlignment
            font: label.font
            color: "black"
            text: root.text
            style: Text.Outline
            styleColor: "black"
            Accessible.ignored: true
        }
    }
    KivoText {
        id: label
        objectName: "shadowedTextLabel"
        width: root.width
        role: root.role
        color: root.color
        horizontalAlignment: root.horizontalAlignment
        text: root.text
        Accessible.ignored: true  // said by the item around it
    }
}

import QtQuick
import Kivo

// A centred text in a text role and colour over a soft shadow (none when the theme hides
// drop shadows): the text drawn in translucent black into a small texture and scaled back
// up, which blurs it.
Item {
    id: root
    property string text
    property string role: "headlineLarge"
    property color color: KivoTheme.textColor
    property int wrapMode: Text.WordWrap
    // A shadowed title is its page's heading unless its user says otherwise (a countdown).
    property int accessibleRole: Accessible.Heading
    implicitHeight: label.implicitHeight + 8

    Item {
        objectName: "shadowedTitleShadow"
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
            horizontalAlignment: Text.AlignHCenter
            font: KivoTheme.fonts[root.role]
            wrapMode: root.wrapMode
            color: "black"
            text: root.text
            style: Text.Outline
            styleColor: "black"
            Accessible.ignored: true  // the shadow of the title below
        }
    }
    KivoText {
        id: label
        objectName: "shadowedTitleText"
        width: root.width
        role: root.role
        wrapMode: root.wrapMode
        color: root.color
        horizontalAlignment: Text.AlignHCenter
        text: root.text
        Accessible.role: root.accessibleRole
        Accessible.ignored: KivoAccessible.hidden
        Accessible.name: text
    }
}

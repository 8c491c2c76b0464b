import QtQuick
import Kivo

// A centred title over a light, blurred shadow (none when the theme hides drop shadows): the
// health score's and the workout screens' headlines.
Item {
    id: root
    property string text
    property string role: "headlineMedium"
    property color color: KivoTheme.colors.kivoNavy
    property alias label: label
    // One line, its type made smaller until the text fits the width (for numbers).
    property bool fitWidth: false
    // A title never takes the page: past this many lines it is cut.
    property int maximumLineCount: 4
    width: parent ? parent.width : 300
    implicitHeight: label.implicitHeight + 4
    Accessible.role: Accessible.Heading
    Accessible.ignored: KivoAccessible.hidden
    Accessible.name: text

    Item {
        visible: !KivoTheme.hideDropShadow
        y: -2
        width: root.width
        height: label.height + 8
        layer.enabled: visible
        layer.smooth: true
        layer.textureSize: Qt.size(Math.max(1, Math.round(width / 4)), Math.max(1, Math.round(height / 4)))
        opacity: 0.15
        Text {
            y: 4
            width: parent.width
            height: root.fitWidth ? label.height : implicitHeight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: root.fitWidth ? Text.NoWrap : Text.Wrap
            maximumLineCount: root.maximumLineCount
            elide: Text.ElideRight
            fontSizeMode: root.fitWidth ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: 8
            font: KivoTheme.fonts[root.role]
            color: "black"
            text: root.text
        }
    }
    KivoText {
        id: label
        width: root.width
        height: root.fitWidth ? font.pixelSize * 1.3 : implicitHeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: root.fitWidth ? Text.NoWrap : Text.Wrap
        maximumLineCount: root.maximumLineCount
        elide: Text.ElideRight
        fontSizeMode: root.fitWidth ? Text.HorizontalFit : Text.FixedSize
        minimumPixelSize: 8
        role: root.role
        color: root.color
        text: root.text
        Accessible.ignored: true  // said by the item around it
    }
}

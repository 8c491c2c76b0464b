import QtQuick
import Kivo

// A title over a light, blurred shadow (none when the theme hides drop shadows): the text
// drawn in translucent black into a small texture and scaled back up, which blurs it. A
// screen reader reads it as the page's heading unless its user gives another role.
Item {
    id: root
    property string text
    property string role: "headlineMedium"
    property color color: KivoTheme.colors.kivoNavy
    property int horizontalAlignment: Text.AlignHCenter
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
        objectName: "shadowedTextShadow"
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
            horizontalAlignment: root.horizontalAlignment
            verticalAlignment: Text.AlignVCenter
            wrapMode: root.fitWidth ? Text.NoWrap : Text.Wrap
            maximumLineCount: root.maximumLineCount
            elide: Text.ElideRight
            fontSizeMode: root.fitWidth ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: 8
            font: KivoTheme.fonts[root.role]
            color: "black"
            text: root.text
            Accessible.ignored: true  // the shadow of the text below
        }
    }
    KivoText {
        id: label
        objectName: "shadowedTextLabel"
        width: root.width
        height: root.fitWidth ? font.pixelSize * 1.3 : implicitHeight
        horizontalAlignment: root.horizontalAlignment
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

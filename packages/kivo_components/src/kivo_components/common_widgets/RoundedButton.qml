import QtQuick
import Kivo

// A round white icon button: the SVG icon inset by `padding`, painted in `iconColor`, with
// the 8 % black shadow (0, 3, blur 6) unless hideShadow.
Item {
    id: root
    property string icon
    property color iconColor: KivoTheme.colors.iconsColor
    property bool hideShadow: KivoTheme.hideDropShadow
    property real size: 35
    property real padding: 8
    // Set when double taps are handled: a single tap then waits for the double-tap interval.
    property bool doubleTapEnabled: false
    // What a screen reader calls it ("Back", "Close", "Play", ...).
    property string accessibleName
    signal tapped()
    signal doubleTapped()

    implicitWidth: size
    implicitHeight: size

    KivoShadow {
        anchors.fill: circle
        radius: root.size / 2
        followTheme: false
        shadow: root.hideShadow ? KivoTheme.noShadow : KivoTheme.shadow("#14000000", 0, 3, 6, 0)
    }
    Rectangle {
        id: circle
        objectName: "roundedButtonCircle"
        width: root.size
        height: root.size
        anchors.centerIn: parent
        radius: width / 2
        color: "white"
        KivoIcon {
            objectName: "roundedButtonIcon"
            anchors.fill: parent
            anchors.margins: root.padding
            asset: root.icon
            color: root.iconColor
        }
        Tappable {
            anchors.fill: parent
            radius: parent.radius
            enabled: root.enabled
            doubleTapEnabled: root.doubleTapEnabled
            accessibleName: root.accessibleName
            onTapped: root.tapped()
            onDoubleTapped: root.doubleTapped()
        }
    }
}

import QtQuick
import Kivo

// The transport panel of the exercise players: a beige panel 125 high across the width
// (radius 20, the card shadow subject to hideDropShadow, 16 above and below) with previous,
// play/pause and next evenly spaced in a row 250 wide. It only reports taps; a double tap on
// previous is reported when hasDoubleTapPrevious is set.
Item {
    id: root
    objectName: "videoPlayerControls"
    property bool isPlaying: false
    property bool hasDoubleTapPrevious: false
    signal tapPrevious()
    signal doubleTapPrevious()
    signal tapPlay()
    signal tapForward()

    width: parent ? parent.width : 0
    implicitHeight: 125 + 2 * 16

    KivoShadow {
        anchors.fill: panel
        radius: panel.radius
    }
    Rectangle {
        id: panel
        objectName: "videoPlayerControlsPanel"
        x: 0
        y: 16
        width: root.width
        height: 125
        radius: KivoTheme.mediumRadius
        color: KivoTheme.colors.kivoBeige

        Item {
            id: row
            objectName: "videoPlayerControlsRow"
            width: 250
            height: 96
            anchors.centerIn: parent
            // Even spacing: the same gap before, between and after the three buttons.
            readonly property real gap: (width - 48 - 96 - 48) / 4

            RoundedButton {
                objectName: "videoPlayerControlsPrevious"
                x: row.gap
                anchors.verticalCenter: parent.verticalCenter
                icon: "assets/previous_icon.svg"
                size: 48
                padding: 12
                doubleTapEnabled: root.hasDoubleTapPrevious
                accessibleName: "Previous exercise"
                onTapped: root.tapPrevious()
                onDoubleTapped: root.doubleTapPrevious()
            }
            RoundedButton {
                objectName: "videoPlayerControlsPlay"
                x: 2 * row.gap + 48
                anchors.verticalCenter: parent.verticalCenter
                icon: KivoMedia.playPauseIcon(root.isPlaying)
                size: 96
                padding: 28
                accessibleName: root.isPlaying ? "Pause" : "Play"
                onTapped: root.tapPlay()
            }
            RoundedButton {
                objectName: "videoPlayerControlsNext"
                x: 3 * row.gap + 48 + 96
                anchors.verticalCenter: parent.verticalCenter
                icon: "assets/next_icon.svg"
                size: 48
                padding: 12
                accessibleName: "Next exercise"
                onTapped: root.tapForward()
            }
        }
    }
}

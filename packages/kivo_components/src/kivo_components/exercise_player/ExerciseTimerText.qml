import QtQuick
import Kivo

// The countdown of a timed exercise in the minutes format, 55 high; it grows and shrinks
// over 500 ms as it is shown and hidden (hidden while the cue list shows).
Item {
    id: root
    objectName: "exerciseTimer"
    required property ExercisePlayerModel player
    property color color: KivoTheme.colors.prescriptions
    property bool shown: !player.view.showCues
    width: parent ? parent.width : 300
    // 55, or the countdown's own height when its type is larger (a host's theme).
    height: shown ? Math.max(55, label.implicitHeight) : 0
    clip: true
    Behavior on height { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }

    KivoText {
        id: label
        objectName: "exerciseTimerText"
        anchors.centerIn: parent
        role: "displayMedium"
        color: root.color
        text: root.player.timerText
        Accessible.role: Accessible.StaticText
        Accessible.ignored: KivoAccessible.hidden
        Accessible.name: text
    }
}

import QtQuick
import Kivo

// A fading circle of twelve dots: each dot brightens in turn and fades, one turn per cycle.
// The dots are one tinted picture drawn twelve times: on a software renderer the first frame
// of the splash otherwise compiles the antialiased-shape pipeline for them alone.
Item {
    id: root
    property color color: "#F05449"
    property real size: 50
    property int duration: 1200
    // Milliseconds the spinner is shown before its dots are drawn: a wait shorter than that
    // (a cached picture decoding) makes and draws none of them.
    property int dotsDelay: 0
    property real _phase: 0
    property bool _waited: dotsDelay <= 0
    onVisibleChanged: if (!visible && dotsDelay > 0) _waited = false
    Timer {
        interval: root.dotsDelay
        running: root.visible && !root._waited
        onTriggered: root._waited = true
    }
    implicitWidth: size
    implicitHeight: size
    // A busy indicator for a screen reader.
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Loading"
    Accessible.ignored: KivoAccessible.hidden

    NumberAnimation on _phase {
        from: 0; to: 1; duration: root.duration
        loops: Animation.Infinite
        running: root.visible
    }
    readonly property real _dot: size * 0.15
    readonly property string _dotUrl: KivoTheme.iconUrl("assets/fading_circle_dot.svg", color)
    // The dots exist while the spinner is shown: a hidden one (a list row's picture that
    // is not loading) costs one item, not thirteen.
    Repeater {
        model: root.visible && root._waited ? 12 : 0
        Image {
            required property int index
            readonly property real angle: index * 30 * Math.PI / 180
            readonly property real dot: root._dot
            width: dot
            height: dot
            source: root._dotUrl
            sourceSize.width: Math.ceil(dot * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(dot * Screen.devicePixelRatio)
            smooth: true
            x: root.size / 2 + Math.sin(angle) * (root.size / 2 - dot / 2) - dot / 2
            y: root.size / 2 - Math.cos(angle) * (root.size / 2 - dot / 2) - dot / 2
            // Brightest when the sweep passes, fading over the next 60 % of the turn.
            opacity: {
                const age = ((root._phase - index / 12) % 1 + 1) % 1
                return age < 0.6 ? 1 - age / 0.6 : 0
            }
        }
    }
}

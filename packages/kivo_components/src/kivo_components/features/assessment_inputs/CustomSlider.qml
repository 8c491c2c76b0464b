import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Shapes
import Kivo

// The slider of the two slider controls: one handle from `min` to `max` in steps of 1.
//
//   CustomSlider {
//       values: [3]        // one number: the handle position
//       min: 1; max: 5
//       onDragCompleted: (handleIndex, lowerValue, upperValue) => ...
//   }
//
// dragCompleted is emitted when the user lets go of the handle (even without moving it) and
// when a tap on the track moves the handle there; handleIndex is 0 and both values are the
// handle position. No value tooltip. Look: a 24 high track (radius 50) whose part up to the
// handle is a gradient from sliderInputBackgroundColor (bottom left) to sliderInputColor
// (top right), the rest sliderInputBackgroundColor; a round sliderInputIconColor handle with
// two white chevrons; fallbacks F6E0A6 and `assessments`; the shadow 29000000 (0, 3, 6)
// unless hideDropShadow. The filled part can be dragged too.
Item {
    id: root
    objectName: "customSlider"
    property list<real> values: [0]
    property real min: 0
    property real max: 1
    // Where the handle is now (follows a drag before it is released).
    readonly property real position: slider.value
    readonly property alias pressed: slider.pressed
    readonly property answerSliderColors colors: KivoAnswers.sliderColors(KivoTheme.colors)
    readonly property real handleSize: 40
    signal dragCompleted(int handleIndex, real lowerValue, real upperValue)
    // The user moved the handle to `value` (before letting go).
    signal dragMoved(real value)
    // What a screen reader calls the slider.
    property string accessibleName: "Answer"

    implicitWidth: 300
    implicitHeight: handleSize + 8

    readonly property boxShadow _shadow: KivoTheme.shadow("#29000000", 0, 3, 6, 0)

    Basic.Slider {
        id: slider
        objectName: "customSliderControl"
        anchors.fill: parent
        from: root.min
        to: Math.max(root.min, root.max)
        stepSize: 1
        snapMode: Basic.Slider.SnapAlways
        // What a screen reader reads as the range (Qt Quick's element asks for these names).
        readonly property real minimumValue: from
        readonly property real maximumValue: to
        Accessible.name: root.accessibleName
        Accessible.ignored: KivoAccessible.hidden
        // A screen reader's or the keyboard's step is a whole move: the answer is reported
        // as when a finger lets go.
        function step(up) {
            if (up) increase()
            else decrease()
            root.dragMoved(value)
            root.dragCompleted(0, value, value)
        }
        Accessible.onIncreaseAction: step(true)
        Accessible.onDecreaseAction: step(false)
        Keys.onPressed: (event) => {
            const up = event.key === Qt.Key_Right || event.key === Qt.Key_Up
            const down = event.key === Qt.Key_Left || event.key === Qt.Key_Down
            if (!up && !down) return
            event.accepted = true
            step(up)
        }
        // Read again when the range changes: a value set before its range is known (a stored
        // answer on a video whose length comes later) would otherwise stay clamped.
        value: (to, from, root.values && root.values.length > 0 ? root.values[0] : root.min)
        live: true
        padding: 0
        leftPadding: root.handleSize / 2
        rightPadding: root.handleSize / 2
        onPressedChanged: if (!pressed) root.dragCompleted(0, value, value)
        onMoved: root.dragMoved(value)

        background: Item {
            x: 0
            y: (slider.height - 24) / 2
            width: slider.width
            height: 24

            KivoShadow {
                anchors.fill: track
                radius: track.radius
                shadow: root._shadow
            }
            Rectangle {
                id: track
                objectName: "customSliderTrack"
                anchors.fill: parent
                radius: Math.min(50, height / 2)
                color: root.colors.track
            }
            // The filled part, up to the handle's centre.
            Shape {
                id: fill
                objectName: "customSliderFill"
                readonly property real r: 12
                readonly property real w: Math.max(2 * r, slider.leftPadding + slider.visualPosition * slider.availableWidth)
                width: w
                height: 24
                antialiasing: true
                layer.enabled: true
                layer.samples: 4
                ShapePath {
                    strokeWidth: -1
                    fillGradient: LinearGradient {
                        x1: 0; y1: fill.height
                        x2: fill.w; y2: 0
                        GradientStop { position: 0; color: root.colors.track }
                        GradientStop { position: 1; color: root.colors.fill }
                    }
                    startX: fill.r; startY: 0
                    PathLine { x: fill.w - fill.r; y: 0 }
                    PathArc { x: fill.w - fill.r; y: fill.height; radiusX: fill.r; radiusY: fill.r }
                    PathLine { x: fill.r; y: fill.height }
                    PathArc { x: fill.r; y: 0; radiusX: fill.r; radiusY: fill.r }
                }
            }
        }

        handle: Item {
            objectName: "customSliderHandle"
            x: slider.leftPadding + slider.visualPosition * slider.availableWidth - width / 2
            y: (slider.height - height) / 2
            width: root.handleSize
            height: root.handleSize

            KivoShadow {
                anchors.fill: knob
                radius: knob.radius
                shadow: root._shadow
            }
            Rectangle {
                id: knob
                anchors.fill: parent
                radius: width / 2
                color: root.colors.handle
            }
            // Two white chevrons, back and forward, at 0.7 of the handle.
            Shape {
                id: chevrons
                anchors.centerIn: parent
                width: parent.width * 0.7
                height: parent.height * 0.7
                antialiasing: true
                layer.enabled: true
                layer.samples: 4
                ShapePath {
                    strokeColor: "white"
                    strokeWidth: 2.5
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    startX: chevrons.width * 0.38; startY: chevrons.height * 0.3
                    PathLine { x: chevrons.width * 0.2; y: chevrons.height * 0.5 }
                    PathLine { x: chevrons.width * 0.38; y: chevrons.height * 0.7 }
                }
                ShapePath {
                    strokeColor: "white"
                    strokeWidth: 2.5
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    startX: chevrons.width * 0.62; startY: chevrons.height * 0.3
                    PathLine { x: chevrons.width * 0.8; y: chevrons.height * 0.5 }
                    PathLine { x: chevrons.width * 0.62; y: chevrons.height * 0.7 }
                }
            }
        }
    }
}

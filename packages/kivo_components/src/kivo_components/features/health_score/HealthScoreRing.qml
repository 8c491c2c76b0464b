import QtQuick
import QtQuick.Shapes
import Kivo

// The score ring: a full track in kivoNavy at 10 % and the filled arc (progress of a full
// turn, clockwise from the top, square ends) easing to each new value over 500 ms.
Item {
    id: root
    property real progress: 0
    property real lineWidth: 12
    property color color: KivoTheme.colors.kivoNavy
    property real shownProgress: progress
    Behavior on shownProgress { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            fillColor: "transparent"
            strokeColor: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.1)
            strokeWidth: root.lineWidth
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: (Math.min(root.width, root.height) - root.lineWidth) / 2
                radiusY: radiusX
                startAngle: -90
                sweepAngle: 360
            }
        }
        ShapePath {
            fillColor: "transparent"
            strokeColor: root.color
            strokeWidth: root.lineWidth
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: (Math.min(root.width, root.height) - root.lineWidth) / 2
                radiusY: radiusX
                startAngle: -90
                sweepAngle: 360 * root.shownProgress
            }
        }
    }
}

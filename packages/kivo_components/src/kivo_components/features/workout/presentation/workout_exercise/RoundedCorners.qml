import QtQuick
import QtQuick.Shapes

// The four corners outside a rounded rectangle of `radius`, painted in `color` (the page's
// colour): laid over a video, which a plain clip cannot cut to a curve, they round its card.
Item {
    id: root
    property real radius: 20
    property color color: "white"

    // The top-left corner as drawn; turned about its centre into the other three.
    component Corner: Shape {
        id: corner
        property real size: 20
        property color fill: "white"
        width: size
        height: size
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            fillColor: corner.fill
            strokeWidth: -1
            startX: 0
            startY: 0
            PathLine { x: corner.size; y: 0 }
            PathArc {
                x: 0
                y: corner.size
                radiusX: corner.size
                radiusY: corner.size
                direction: PathArc.Counterclockwise
            }
            PathLine { x: 0; y: 0 }
        }
    }

    Corner { size: root.radius; fill: root.color }
    Corner { size: root.radius; fill: root.color; x: root.width - size; rotation: 90 }
    Corner { size: root.radius; fill: root.color; y: root.height - size; rotation: 270 }
    Corner { size: root.radius; fill: root.color; x: root.width - size; y: root.height - size; rotation: 180 }
}

import QtQuick
import Kivo

// The one place the shadow rule lives. Put it under a shape (anchors.fill: shape, same
// radius, declared before the shape). `shadow` is {color, dx, dy, blur, spread}. While the
// theme hides drop shadows (and followTheme is true) nothing is drawn: the stand-in black
// shadow with zero offset, blur and spread would stay hidden under the shape anyway.
Item {
    id: root
    property var shadow: ({ color: "#29000000", dx: 2, dy: 3, blur: 6, spread: 0 })
    property real radius: 0
    property bool followTheme: true
    readonly property bool shown: !!shadow && !(followTheme && KivoTheme.hideDropShadow)
    readonly property real _margin: shadow ? Math.ceil(3 * (shadow.blur > 0 ? shadow.blur * 0.57735 + 0.5 : 0)
                                                       + Math.max(0, shadow.spread || 0)
                                                       + Math.max(Math.abs(shadow.dx || 0), Math.abs(shadow.dy || 0))) + 1
                                           : 0

    KivoShadowPainter {
        visible: root.shown
        x: -root._margin
        y: -root._margin
        width: root.width + 2 * root._margin
        height: root.height + 2 * root._margin
        margin: root._margin
        color: root.shadow ? root.shadow.color : "transparent"
        offsetX: root.shadow ? (root.shadow.dx || 0) : 0
        offsetY: root.shadow ? (root.shadow.dy || 0) : 0
        blurRadius: root.shadow ? (root.shadow.blur || 0) : 0
        spread: root.shadow ? (root.shadow.spread || 0) : 0
        cornerRadius: root.radius
    }
}

import QtQuick
import Kivo

// The one place the shadow rule lives. Put it under a shape (anchors.fill: shape, same
// radius, declared before the shape). `shadow` is KivoTheme.shadow(color, dx, dy, blur, spread)
// or KivoTheme.noShadow. While the
// theme hides drop shadows (and followTheme is true) nothing is drawn: the stand-in black
// shadow with zero offset, blur and spread would stay hidden under the shape anyway.
Item {
    id: root
    property boxShadow shadow: KivoTheme.shadow("#29000000", 2, 3, 6, 0)
    property real radius: 0
    property bool followTheme: true
    readonly property bool shown: shadow.shown && !(followTheme && KivoTheme.hideDropShadow)
    readonly property real _margin: shadow.shown ? Math.ceil(3 * (shadow.blur > 0 ? shadow.blur * 0.57735 + 0.5 : 0)
                                                             + Math.max(0, shadow.spread)
                                                             + Math.max(Math.abs(shadow.dx), Math.abs(shadow.dy))) + 1
                                                 : 0

    KivoShadowPainter {
        visible: root.shown
        x: -root._margin
        y: -root._margin
        width: root.width + 2 * root._margin
        height: root.height + 2 * root._margin
        margin: root._margin
        color: root.shadow.shown ? root.shadow.color : "transparent"
        offsetX: root.shadow.dx
        offsetY: root.shadow.dy
        blurRadius: root.shadow.blur
        spread: root.shadow.spread
        cornerRadius: root.radius
    }
}

import QtQuick

// A placeholder shape: white on its own, grey with the sweeping highlight inside a
// SkeletonLoading.
Rectangle {
    id: root
    property Item skeleton: null
    color: "white"

    Component.onCompleted: {
        for (let p = parent; p; p = p.parent)
            if (p.isKivoSkeleton === true) { skeleton = p; break }
    }

    function mix(a, b, t) {
        return Qt.rgba(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1)
    }
    // The colour of the sweep at a local x.
    function sweepAt(localX, centre, half) {
        const d = Math.abs(localX - centre)
        return d >= half ? skeleton.baseColor
                         : mix(skeleton.highlightColor, skeleton.baseColor, d / half)
    }

    gradient: skeleton ? sweep : null
    readonly property real _centre: skeleton && width > 0
        ? skeleton.sweepX - root.mapToItem(skeleton, 0, 0).x : 0
    readonly property real _half: skeleton ? skeleton.bandWidth / 2 : 0
    readonly property real _p1: width > 0 ? Math.min(1, Math.max(0, (_centre - _half) / width)) : 0
    readonly property real _p2: width > 0 ? Math.min(1, Math.max(0, _centre / width)) : 0.5
    readonly property real _p3: width > 0 ? Math.min(1, Math.max(0, (_centre + _half) / width)) : 1
    Gradient {
        id: sweep
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: root.skeleton ? root.sweepAt(0, root._centre, root._half) : "white" }
        GradientStop { position: root._p1; color: root.skeleton ? root.sweepAt(root._p1 * root.width, root._centre, root._half) : "white" }
        GradientStop { position: root._p2; color: root.skeleton ? root.sweepAt(root._p2 * root.width, root._centre, root._half) : "white" }
        GradientStop { position: root._p3; color: root.skeleton ? root.sweepAt(root._p3 * root.width, root._centre, root._half) : "white" }
        GradientStop { position: 1; color: root.skeleton ? root.sweepAt(root.width, root._centre, root._half) : "white" }
    }
}

import QtQuick
import Kivo

// The skeleton loading effect: the SkeletonShapes inside turn grey and a light highlight
// sweeps across them, left to right, again and again.
Item {
    id: root
    default property alias content: holder.data
    readonly property bool isKivoSkeleton: true
    property color baseColor: "#E0E0E0"
    property color highlightColor: "#F5F5F5"
    property int period: 1500
    // Position of the highlight's centre, in this item's coordinates.
    property real sweepX: -width
    readonly property real bandWidth: Math.max(width * 0.35, 80)
    // What is drawn is the shape of content to come: a busy indicator for a screen reader.
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Loading"
    Accessible.ignored: KivoAccessible.hidden
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    NumberAnimation on sweepX {
        from: -root.bandWidth
        to: root.width + root.bandWidth
        duration: root.period
        loops: Animation.Infinite
        running: root.visible
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}

import QtQuick

// Placeholder of a title: a bar `width` by 24, 8 of space, a bar 100 by 12.
Item {
    id: root
    property real barWidth: 200
    implicitWidth: barWidth + 32
    implicitHeight: 24 + 8 + 12
    Column {
        x: 16
        spacing: 8
        SkeletonShape { width: root.barWidth; height: 24 }
        SkeletonShape { width: 100; height: 12 }
    }
}

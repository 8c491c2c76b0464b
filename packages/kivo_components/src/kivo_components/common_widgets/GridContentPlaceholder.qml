import QtQuick

// Placeholder of a grid section: a bar 180 by 12, then three 150 by 150 squares (radius 20).
Item {
    implicitWidth: 16 + 3 * 150 + 2 * 8 + 16
    implicitHeight: 12 + 16 + 150 + 24
    clip: true
    Column {
        x: 16
        spacing: 16
        SkeletonShape { width: 180; height: 12 }
        Row {
            height: 150
            spacing: 8
            Repeater {
                model: 3
                SkeletonShape { width: 150; height: 150; radius: 20 }
            }
        }
    }
}

import QtQuick

// Placeholder of a list row: an 80 by 80 square (radius 10) and two bars, 108 high.
Item {
    implicitWidth: 16 + 80 + 12 + 200 + 16
    implicitHeight: 108 + 12
    Row {
        x: 16
        height: 108
        spacing: 12
        SkeletonShape { width: 80; height: 80; radius: 10; anchors.verticalCenter: parent.verticalCenter }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            SkeletonShape { width: 100; height: 15 }
            SkeletonShape { width: 200; height: 10 }
        }
    }
}

import QtQuick
import Kivo

// A video on its way: a white rounded rectangle (radius 20) filling the space, under the
// skeleton effect (base E0E0E0, highlight F5F5F5).
SkeletonLoading {
    objectName: "videoLoading"
    baseColor: "#E0E0E0"
    highlightColor: "#F5F5F5"

    SkeletonShape {
        anchors.fill: parent
        radius: KivoTheme.mediumRadius
    }
}

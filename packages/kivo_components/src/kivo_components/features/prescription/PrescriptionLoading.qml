import QtQuick
import Kivo

// The player while its exercise or video file loads: the player's frame without app bar or
// bottom bar, a moving sheen over white placeholders.
KivoScaffold {
    id: root
    objectName: "prescriptionLoading"
    backgroundColor: KivoTheme.colors.prescriptionsLight
    foregroundColor: KivoTheme.colors.prescriptionsBackground
    heightTop: 72
    contentTopPadding: 48

    SkeletonLoading {
        anchors.fill: parent
        clip: true
        baseColor: "#E0E0E0"
        highlightColor: "#F5F5F5"

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24
            SkeletonShape { anchors.horizontalCenter: parent.horizontalCenter; width: 225; height: 110; radius: 20 }
            SkeletonShape { anchors.horizontalCenter: parent.horizontalCenter; width: 100; height: 50 }
            SkeletonShape { anchors.horizontalCenter: parent.horizontalCenter; width: 300; height: 300; radius: 20 }
            SkeletonShape { anchors.horizontalCenter: parent.horizontalCenter; width: 300; height: 125; radius: 20 }
        }
        SkeletonShape {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            width: 160
            height: 20
        }
    }
}

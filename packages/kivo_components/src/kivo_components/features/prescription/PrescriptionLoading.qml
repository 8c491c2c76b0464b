import QtQuick
import Kivo

// The player while its exercise or video file loads: the player's frame without app bar or
// bottom bar, a moving sheen over white placeholders.
KivoScaffold {
    id: root
    objectName: "prescriptionLoading"
    backgroundColor: KivoTheme.colors.prescriptionsLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.prescriptionsBackground, "white")
    heightTop: 72
    contentTopPadding: 48

    SkeletonLoading {
        anchors.fill: parent
        clip: true
        baseColor: "#E0E0E0"
        highlightColor: "#F5F5F5"

        // Sized by the frame, not by its placeholders.
        Item {
            id: page
            width: root.width
            height: root.height - root.contentTopPadding
            Column {
                x: (page.width - 300) / 2
                width: 300
                spacing: 24
                SkeletonShape { x: (300 - width) / 2; width: 225; height: 110; radius: 20 }
                SkeletonShape { x: (300 - width) / 2; width: 100; height: 50 }
                SkeletonShape { width: 300; height: 300; radius: 20 }
                SkeletonShape { width: 300; height: 125; radius: 20 }
            }
            SkeletonShape {
                x: (page.width - width) / 2
                y: page.height - height - 24
                width: 160
                height: 20
            }
        }
    }
}

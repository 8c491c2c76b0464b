import QtQuick
import Kivo

// The list while the prescriptions load: the frame and the back button, a moving sheen over
// bars in place of the title and the text, and three grid placeholder rows; not scrollable.
KivoScaffold {
    id: root
    objectName: "prescriptionsLoadingList"

    backgroundColor: KivoTheme.colors.prescriptionsLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.prescriptionsBackground, "white")
    heightTop: 220
    contentTopPadding: 72
    appBar: Component {
        Item {
            implicitHeight: back.height
            CustomBackButton {
                id: back
                objectName: "prescriptionsLoadingBack"
            }
        }
    }

    SkeletonLoading {
        objectName: "prescriptionsSkeleton"
        anchors.fill: parent
        clip: true
        baseColor: "#E0E0E0"
        highlightColor: "#F5F5F5"

        Column {
            width: parent.width
            spacing: 12
            Item {
                width: parent.width
                height: 80
                SkeletonShape {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 4
                    width: 200
                    height: 28
                    radius: 4
                }
                SkeletonShape {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 44
                    width: 260
                    height: 16
                    radius: 4
                }
            }
            Repeater {
                model: 3
                GridContentPlaceholder { x: 8 }
            }
        }
    }
}

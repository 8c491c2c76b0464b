import QtQuick
import Kivo

// The assessments screen while its catalogue loads: the list's frame and app bar, with a
// bar in place of the title and five list-row placeholders under the skeleton effect.
KivoScaffold {
    id: root
    objectName: "assessmentsLoadingList"

    backgroundColor: KivoTheme.colors.assessmentsLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.assessmentsBackground, "white")
    heightTop: 220
    contentTopPadding: 72
    appBar: Component {
        Item {
            implicitHeight: back.height
            CustomBackButton { id: back; objectName: "assessmentsBackButton" }
        }
    }

    SkeletonLoading {
        objectName: "assessmentsSkeleton"
        anchors.fill: parent
        clip: true
        baseColor: "#E0E0E0"
        highlightColor: "#F5F5F5"

        Column {
            width: parent.width
            Item {
                width: parent.width
                height: 72
                SkeletonShape {
                    objectName: "assessmentsTitlePlaceholder"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 6
                    width: 200
                    height: 28
                    radius: 4
                }
            }
            Repeater {
                model: 5
                ListTileContentPlaceholder { x: 8 }
            }
        }
    }
}

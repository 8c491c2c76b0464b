import QtQuick
import Kivo

// The health score while it loads: the same frame, with placeholders for the title, the
// score card, the "Body Segments" heading and four list entries under the skeleton effect.
StackScaffold {
    id: root
    objectName: "healthScoreScreenLoading"
    backgroundColor: KivoTheme.colors.healthScoreLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.healthScoreBackground, "white")
    Accessible.role: Accessible.Pane
    Accessible.ignored: KivoAccessible.hidden
    Accessible.name: "Loading the health score"

    SkeletonLoading {
        objectName: "healthScoreSkeleton"
        anchors.fill: parent
        clip: true
        baseColor: "#E0E0E0"
        highlightColor: "#F5F5F5"

        Column {
            x: 24
            width: parent.width - 48
            topPadding: 48
            spacing: 0
            Item {
                width: parent.width
                height: title.implicitHeight
                TitlePlaceholder {
                    id: title
                    objectName: "healthScoreTitlePlaceholder"
                    anchors.horizontalCenter: parent.horizontalCenter
                    barWidth: 180
                }
            }
            Item { width: 1; height: 24 }
            SkeletonShape {
                objectName: "healthScoreCardPlaceholder"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                height: 200
                radius: 20
            }
            Item { width: 1; height: 28 }
            SkeletonShape {
                objectName: "healthScoreHeadingPlaceholder"
                width: 160
                height: 22
                radius: 4
            }
            Item { width: 1; height: 16 }
            Column {
                width: parent.width
                spacing: 12
                Repeater {
                    model: 4
                    SkeletonShape {
                        objectName: "healthScoreEntryPlaceholder"
                        width: parent.width
                        height: 56
                        radius: 20
                    }
                }
            }
        }
    }
}

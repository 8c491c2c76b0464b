import QtQuick
import Kivo

// The sessions while they load: the same frame, a bar for the title, and a two-column grid
// of six placeholder tiles under the skeleton effect (grey 300 to grey 100).
StackScaffold {
    id: root
    objectName: "workoutPregeneratedLoading"
    backgroundColor: KivoTheme.colors.sessionLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.sessionsBackground, "white")
    Accessible.role: Accessible.Pane
    Accessible.ignored: KivoAccessible.hidden
    Accessible.name: "Loading your sessions"

    SkeletonLoading {
        objectName: "sessionsSkeleton"
        anchors.fill: parent
        clip: true
        baseColor: "#E0E0E0"
        highlightColor: "#F5F5F5"

        Column {
            width: parent.width
            topPadding: 48
            spacing: 40
            SkeletonShape {
                objectName: "sessionsTitlePlaceholder"
                x: 100
                width: parent.width - 200
                height: 36
                radius: 4
            }
            Grid {
                x: 24
                width: root.width - 48
                columns: 2
                rowSpacing: 24
                columnSpacing: 8
                Repeater {
                    model: 6
                    Column {
                        width: parent ? (parent.width - 8) / 2 : 0
                        spacing: 8
                        SkeletonShape {
                            objectName: "sessionsTilePlaceholder"
                            width: parent.width
                            height: 180
                            radius: 20
                        }
                        SkeletonShape { width: 80; height: 8; radius: 4 }
                    }
                }
            }
        }
    }
}

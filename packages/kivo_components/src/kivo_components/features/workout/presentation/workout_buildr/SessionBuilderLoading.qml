import QtQuick
import Kivo

// The builder while its questions load: in the standard frame, a light sheen moving over a
// title bar and four rounded white cards, 85 high and 8 apart.
KivoScaffold {
    id: root
    objectName: "sessionBuilderLoading"
    backgroundColor: KivoTheme.colors.sessionLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.sessionsBackground, "white")
    heightTop: 100
    contentTopPadding: 72
    appBar: Component {
        Item {
            height: back.height
            CustomBackButton { id: back }
        }
    }
    Accessible.role: Accessible.StaticText
    Accessible.ignored: KivoAccessible.hidden
    Accessible.name: "Loading the session builder"

    SkeletonLoading {
        objectName: "sessionBuilderSkeleton"
        x: 24
        y: 56
        width: root.width - 48
        height: column.height
        Column {
            id: column
            width: parent.width
            spacing: 8
            SkeletonShape {
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width * 0.6
                height: 32
                radius: 10
            }
            Item { width: 1; height: 16 }
            Repeater {
                model: 4
                SkeletonShape {
                    width: column.width
                    height: 85
                    radius: 10
                    color: "white"
                }
            }
        }
    }
}

import QtQuick
import Kivo

// One exercise of the overview: thumbnail, title, and an info button (the card itself does
// not react to taps).
Item {
    id: root
    property string title
    property string imageUrl
    signal pressed()
    implicitHeight: 72
    width: parent ? parent.width : 300

    KivoShadow {
        anchors.fill: card
        radius: card.radius
        shadow: KivoTheme.shadow("#29000000", 2, 3, 6, 0)
    }
    Rectangle {
        id: card
        anchors.fill: parent
        radius: KivoTheme.smallRadius
        color: KivoTheme.colorOr(KivoTheme.colors.sessionsItemsBackground, "white")
        Row {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 12
            Item {
                width: parent.height
                height: parent.height
                clip: true
                CachedImage {
                    anchors.fill: parent
                    visible: root.imageUrl !== ""
                    imageUrl: root.imageUrl
                    fit: Image.PreserveAspectCrop
                }
                EmptyImage {
                    anchors.fill: parent
                    visible: root.imageUrl === ""
                }
            }
            KivoText {
                objectName: "listItemExerciseTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - parent.height - info.width - 24
                role: "titleSmall"
                color: KivoTheme.colors.kivoNavy
                elide: Text.ElideRight
                text: root.title
            }
            Tappable {
                id: info
                objectName: "listItemExerciseInfo"
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: 20
                accessibleName: "About " + root.title
                onTapped: root.pressed()
                KivoIcon {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    asset: "assets/icon_info.svg"
                    color: KivoTheme.colors.iconsColor
                }
            }
        }
    }
}

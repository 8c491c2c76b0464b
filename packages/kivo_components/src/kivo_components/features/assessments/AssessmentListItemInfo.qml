import QtQuick
import Kivo

// One entry of the list: a card (radius 20, the items' background or beige, the card
// shadow) with the picture on white, the title over up to two lines of description, and the
// completed badge. A tap anywhere on the card calls onTap.
RoundedContainer {
    id: root
    objectName: "assessmentListItemInfo"
    property string title
    property string description
    property string imageUrl
    property bool isComplete: false
    signal tap()

    readonly property real pictureSize: 80
    readonly property real padding: 12

    color: KivoTheme.colorOr(KivoTheme.colors.assessmentsItemsBackground, KivoTheme.colors.kivoBeige)
    interactive: true
    // One button for a screen reader; the texts drawn on the card are its name and description.
    accessibleName: title
    accessibleDescription: isComplete ? (description ? description + ". Completed" : "Completed") : description
    onTapped: root.tap()
    implicitHeight: pictureSize + 2 * padding

    Rectangle {
        id: picture
        objectName: "assessmentListItemPicture"
        x: root.padding
        anchors.verticalCenter: parent.verticalCenter
        width: root.pictureSize
        height: root.pictureSize
        radius: KivoTheme.smallRadius
        color: "white"
        clip: true
        CachedImage {
            objectName: "assessmentListItemImage"
            anchors.fill: parent
            imageUrl: root.imageUrl
            fit: Image.PreserveAspectFit
        }
    }
    Column {
        id: texts
        anchors.left: picture.right
        anchors.leftMargin: 16
        anchors.right: status.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        KivoText {
            objectName: "assessmentListItemTitle"
            elidesByDesign: true
            width: parent.width
            role: "titleSmall"
            color: KivoTheme.colors.kivoBlack
            text: root.title
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
        KivoText {
            objectName: "assessmentListItemDescription"
            elidesByDesign: true
            width: parent.width
            role: "bodyMedium"
            color: KivoTheme.colors.kivoGrey
            text: root.description
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            maximumLineCount: 2
            Accessible.ignored: true
        }
    }
    Item {
        id: status
        anchors.right: parent.right
        anchors.rightMargin: root.padding + 4
        anchors.verticalCenter: parent.verticalCenter
        width: 25
        height: 25
        IconStatus {
            objectName: "assessmentListItemStatus"
            anchors.fill: parent
            visible: root.isComplete
            isComplete: true
            size: 25
        }
    }
}

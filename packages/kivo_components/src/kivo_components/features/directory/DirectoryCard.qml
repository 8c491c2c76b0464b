import QtQuick
import Kivo

// A picture card of the directory: white, rounded, with the card shadow (none when the theme
// hides drop shadows); a tap ripples in the feature's colour.
Item {
    id: root
    property string picture
    property color highlight: KivoTheme.colors.assessments
    signal tapped()
    implicitHeight: 180
    property string accessibleName

    KivoShadow {
        anchors.fill: card
        radius: card.radius
        shadow: KivoTheme.shadow("#29000000", 2, 3, 6, 0)
    }
    Rectangle {
        id: card
        anchors.fill: parent
        radius: KivoTheme.mediumRadius
        color: "white"
        Image {
            objectName: "directoryCardPicture"
            anchors.fill: parent
            anchors.margins: 8
            source: KivoTheme.assetUrl(root.picture)
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
        Tappable {
            anchors.fill: parent
            radius: card.radius
            rippleColor: Qt.rgba(root.highlight.r, root.highlight.g, root.highlight.b, 0.24)
            accessibleName: root.accessibleName
            onTapped: root.tapped()
        }
    }
}

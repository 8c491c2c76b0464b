import QtQuick
import Kivo

// The placeholder for a missing video: a beige box (radius 10) 16 inside the space it is
// given, the empty-video picture 85 high in its centre and the text over its middle.
Item {
    id: root
    objectName: "emptyVideo"

    Rectangle {
        id: box
        objectName: "emptyVideoBox"
        anchors.fill: parent
        anchors.margins: 16
        radius: KivoTheme.smallRadius
        color: KivoTheme.colors.kivoBeige

        Image {
            objectName: "emptyVideoPicture"
            anchors.centerIn: parent
            height: 85
            width: parent.width
            source: KivoTheme.assetUrl("assets/empty_video.svg")
            sourceSize.height: 85
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
        KivoText {
            objectName: "emptyVideoText"
            anchors.centerIn: parent
            width: parent.width
            role: "titleSmall"
            horizontalAlignment: Text.AlignHCenter
            text: "No video found for this exercise"
        }
    }
}

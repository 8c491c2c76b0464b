import QtQuick
import Kivo

// The placeholder for a missing picture: a beige box (radius 10) with the empty-video
// picture centred 8 inside it and the text over its middle.
Rectangle {
    id: root
    objectName: "emptyImage"
    radius: KivoTheme.smallRadius
    color: KivoTheme.colors.kivoBeige

    Image {
        objectName: "emptyImagePicture"
        anchors.fill: parent
        anchors.margins: 8
        source: KivoTheme.assetUrl("assets/empty_video.svg")
        sourceSize.width: Math.max(1, Math.round(width))
        sourceSize.height: Math.max(1, Math.round(height))
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    KivoText {
        objectName: "emptyImageText"
        anchors.centerIn: parent
        width: parent.width
        role: "titleSmall"
        horizontalAlignment: Text.AlignHCenter
        text: "No image found"
    }
}

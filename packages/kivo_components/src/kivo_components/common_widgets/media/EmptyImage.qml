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
        // Kept light so the text over it stays readable in small boxes.
        opacity: 0.35
    }
    KivoText {
        objectName: "emptyImageText"
        anchors.centerIn: parent
        width: parent.width - 8
        height: parent.height - 8
        role: "titleSmall"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        fontSizeMode: Text.Fit
        minimumPixelSize: 8
        text: "No image found"
    }
}

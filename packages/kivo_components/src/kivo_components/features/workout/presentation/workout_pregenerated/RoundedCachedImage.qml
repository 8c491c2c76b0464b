import QtQuick
import Kivo

// A network picture through the module's file cache, covering its box and cut to rounded
// corners of `radius`: EmptyImage without a URL, a spinner while it loads, the error mark
// when it fails (the states are CachedImageSource's).
Item {
    id: root
    objectName: "roundedCachedImage"
    property string imageUrl
    property real radius: KivoTheme.mediumRadius
    readonly property alias view: cache.view

    CachedImageSource {
        id: cache
        url: root.imageUrl
        imageStatus: picture.status
    }

    EmptyImage {
        objectName: "roundedCachedImageEmpty"
        anchors.fill: parent
        radius: root.radius
        visible: cache.view === "empty"
    }
    Image {
        id: picture
        objectName: "roundedCachedImagePicture"
        anchors.fill: parent
        source: KivoPictures.rounded(cache.source, root.radius * Screen.devicePixelRatio)
        sourceSize.width: Math.max(1, Math.ceil(root.width * Screen.devicePixelRatio))
        sourceSize.height: Math.max(1, Math.ceil(root.height * Screen.devicePixelRatio))
        asynchronous: true
        smooth: true
        visible: cache.view === "image"
    }
    LoadingFadingCircle {
        anchors.centerIn: parent
        visible: cache.view === "loading"
    }
    Rectangle {
        objectName: "roundedCachedImageError"
        anchors.centerIn: parent
        visible: cache.view === "error"
        width: 24
        height: 24
        radius: 12
        color: "#DD000000"
        Rectangle { x: 10.5; y: 5; width: 3; height: 9; radius: 1; color: "white" }
        Rectangle { x: 10.5; y: 16; width: 3; height: 3; radius: 1; color: "white" }
    }
}

import QtQuick
import Kivo

// A picture from the network through the module's file cache, in a box `width` × `height`
// scaled by `fit` (an Image fill mode): a centred spinner while it loads, the error icon
// when it fails, EmptyImage for an empty URL. With a `radius`, the picture covers its box
// and is cut to those corners off the UI thread (KivoPictures.rounded).
Item {
    id: root
    objectName: "cachedImage"
    property string imageUrl
    property int fit: Image.PreserveAspectFit
    property real radius: 0
    readonly property alias view: cache.view

    CachedImageModel {
        id: cache
        url: root.imageUrl
        imageStatus: picture.status
    }

    // The placeholder and the error icon are made only when shown: a list's rows would
    // otherwise each make them (a text fitted to the box, a picture) to keep them hidden.
    Loader {
        anchors.fill: parent
        active: cache.view === MediaView.Empty
        sourceComponent: EmptyImage { radius: root.radius > 0 ? root.radius : KivoTheme.smallRadius }
    }
    Image {
        id: picture
        objectName: "cachedImagePicture"
        anchors.fill: parent
        source: root.radius > 0 ? KivoPictures.rounded(cache.source, root.radius * Screen.devicePixelRatio)
                                : cache.source
        fillMode: root.fit
        // Decoded at the size it is drawn at, not the file's: a list of pictures otherwise
        // holds each at full size twice (the image and its texture).
        sourceSize.width: root.width > 0 ? Math.ceil(root.width * Screen.devicePixelRatio) : undefined
        sourceSize.height: root.height > 0 ? Math.ceil(root.height * Screen.devicePixelRatio) : undefined
        asynchronous: true
        smooth: true
        visible: cache.view === MediaView.Image
    }
    LoadingFadingCircle {
        objectName: "cachedImageLoading"
        anchors.centerIn: parent
        visible: cache.view === MediaView.Loading
        // A picture from the cache decodes within a few frames: no dots flash meanwhile.
        dotsDelay: 150
    }
    // The error icon: a filled circle with an exclamation mark.
    Loader {
        anchors.centerIn: parent
        active: cache.view === MediaView.Error
        sourceComponent: Rectangle {
            objectName: "cachedImageError"
            width: 24
            height: 24
            radius: 12
            color: "#DD000000"
            Rectangle { x: 10.5; y: 5; width: 3; height: 9; radius: 1; color: "white" }
            Rectangle { x: 10.5; y: 16; width: 3; height: 3; radius: 1; color: "white" }
        }
    }
}

import QtQuick
import QtMultimedia
import Kivo

// The looping, muted clip of a URL, shared with every other view of the same URL
// (videoPlayerNotifierProvider): centred in a box `height` high, a spinner while it loads,
// EmptyVideo when it fails, then the video at its own aspect ratio.
Item {
    id: root
    objectName: "cachedVideoPlayerWidget"
    property string url
    readonly property alias view: watch.view
    readonly property alias controller: watch.controller
    width: parent ? parent.width : 0
    implicitHeight: 375

    CachedVideoPlayerWidgetModel {
        id: watch
        url: root.url
        videoSink: output.videoSink
    }

    LoadingFadingCircle {
        objectName: "cachedVideoPlayerWidgetLoading"
        anchors.centerIn: parent
        visible: watch.view === MediaView.Loading
    }
    EmptyVideo {
        anchors.fill: parent
        visible: watch.view === MediaView.Empty
    }
    VideoOutput {
        id: output
        objectName: "cachedVideoPlayerWidgetVideo"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
        visible: watch.view === MediaView.Video
    }
}

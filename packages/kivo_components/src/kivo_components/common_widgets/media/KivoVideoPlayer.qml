import QtQuick
import QtMultimedia
import Kivo

// A looping player with a controller of its own, made when it is created from `file` (the
// cached local file, when there is one) or else from `url` over the network; it plays at
// full volume. VideoLoading until the video is ready, then the video at its own aspect
// ratio (EmptyVideo if it cannot be played). Later changes of url or file are ignored.
Item {
    id: root
    objectName: "kivoVideoPlayer"
    property string url
    property string file
    readonly property alias view: player.view
    readonly property alias controller: player.controller

    KivoVideoPlayerModel {
        id: player
        url: root.url
        file: root.file
        videoSink: output.videoSink
    }

    VideoLoading {
        anchors.fill: parent
        visible: player.view === MediaView.Loading
    }
    EmptyVideo {
        anchors.fill: parent
        visible: player.view === MediaView.Empty
    }
    VideoOutput {
        id: output
        objectName: "kivoVideoPlayerVideo"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
        visible: player.view === MediaView.Video
    }
}

import QtQuick
import Kivo

// A video of the dialogs: watches cachedFileProvider(url) and, once it answers (a cached file
// or none), plays with a KivoVideoPlayer of its own; VideoLoading while it looks; a short
// text when the cache failed.
Item {
    id: root
    objectName: "cachedVideoPlayer"
    property string url
    readonly property alias view: watch.view

    CachedVideoPlayerModel {
        id: watch
        url: root.url
    }

    VideoLoading {
        anchors.fill: parent
        visible: watch.view === MediaView.Loading
    }
    KivoText {
        objectName: "cachedVideoPlayerError"
        anchors.centerIn: parent
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        visible: watch.view === MediaView.Error
        text: "Oops, something unexpected happened"
    }
    Loader {
        objectName: "cachedVideoPlayerLoader"
        anchors.fill: parent
        active: watch.view === MediaView.Player
        sourceComponent: KivoVideoPlayer {
            url: root.url
            file: watch.file
        }
    }
}

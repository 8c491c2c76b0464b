import QtQuick
import QtMultimedia
import Kivo

// The video of a timed exercise: the spinner until it is ready, then the video at its own
// aspect ratio; EmptyVideo when it cannot be played.
Item {
    id: root
    objectName: "exerciseVideo"
    required property ExercisePlayerModel player

    LoadingFadingCircle {
        anchors.centerIn: parent
        visible: root.player.view.videoState === ExerciseVideoState.Loading
    }
    EmptyVideo {
        anchors.fill: parent
        visible: root.player.view.videoState === ExerciseVideoState.Failed
    }
    VideoOutput {
        id: output
        objectName: "exerciseVideoOutput"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
        visible: root.player.view.videoState === ExerciseVideoState.Ready
        Component.onCompleted: root.player.attachVideo(output.videoSink)
    }
}

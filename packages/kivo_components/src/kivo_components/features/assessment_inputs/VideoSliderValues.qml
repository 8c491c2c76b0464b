import QtQuick
import QtMultimedia
import Kivo

// The video-slider answer: the assessment's video, not playing, and below it a CustomSlider
// from 0 to the video's whole seconds.
//
//   VideoSliderValues {
//       videoUrl: assessment.assessmentVideo
//       onValueChanged: (value) => ...     // the chosen second in decimal ("7")
//   }
//
// The video plays from the cached file when there is one, else streams (and is then fetched
// into the cache). An empty box until the video is ready; releasing the handle at v reports
// the whole second of v and shows the frame at that second. EmptyVideo when the video
// cannot be played. While the handle is dragged the video follows it (nothing is reported
// until the release). A stored answer (selectedValue) places the handle and the frame there.
Column {
    id: root
    objectName: "videoSliderValues"
    property string videoUrl
    property string selectedValue
    property real sliderValue: player.startValue
    readonly property alias view: player.view
    readonly property alias player: player
    signal valueChanged(string value)

    width: parent ? parent.width : 342
    spacing: 24

    VideoSliderPlayer {
        id: player
        url: root.videoUrl
        initialValue: root.selectedValue
        videoSink: output.videoSink
        boxWidth: root.width
    }

    Item {
        objectName: "videoSliderBox"
        width: root.width
        height: player.boxHeight
        VideoOutput {
            id: output
            objectName: "videoSliderVideo"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectFit
            visible: player.showsVideo
        }
        EmptyVideo {
            anchors.fill: parent
            visible: player.showsEmpty
        }
    }
    CustomSlider {
        objectName: "videoSlider"
        visible: player.showsVideo
        width: root.width
        min: 0
        max: player.sliderMax
        values: [root.sliderValue]
        onDragMoved: (value) => player.follow(value)
        onDragCompleted: (handleIndex, lowerValue, upperValue) => {
            root.sliderValue = upperValue
            root.valueChanged(player.release(upperValue))
        }
    }
}

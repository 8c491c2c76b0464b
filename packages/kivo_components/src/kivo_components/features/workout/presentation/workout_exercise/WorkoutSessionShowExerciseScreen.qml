import QtQuick
import Kivo

// The exercise: a plain white page while the file cache looks for its video, the standard
// error page when the lookup fails, else the exercise with the cached file (or none).
Item {
    id: root
    objectName: "workoutSessionExerciseScreen"
    required property exerciseScreenView view

    CachedVideoPlayerModel {
        id: fileWatch
        url: root.view.videoUrl
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
        visible: fileWatch.view === MediaView.Loading
    }
    Loader {
        anchors.fill: parent
        active: fileWatch.view === MediaView.Error
        sourceComponent: ErrorScreen {}
    }
    Loader {
        objectName: "workoutSessionExerciseLoader"
        anchors.fill: parent
        active: fileWatch.view === MediaView.Player
        sourceComponent: WorkoutSessionShowExerciseScreenContent {
            view: root.view
            file: fileWatch.file
        }
    }
}

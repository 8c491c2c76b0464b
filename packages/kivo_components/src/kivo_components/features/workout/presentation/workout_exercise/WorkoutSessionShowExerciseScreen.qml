import QtQuick
import Kivo

// The exercise: a plain white page while the file cache looks for its video, the standard
// error page when the lookup fails, else the exercise with the cached file (or none).
Item {
    id: root
    objectName: "workoutSessionExerciseScreen"
    required property exerciseScreenView view

    CachedFileWatch {
        id: file
        url: root.view.videoUrl
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
        visible: file.view === "loading"
    }
    Loader {
        anchors.fill: parent
        active: file.view === "error"
        sourceComponent: ErrorScreen {}
    }
    Loader {
        objectName: "workoutSessionExerciseLoader"
        anchors.fill: parent
        active: file.view === "player"
        sourceComponent: WorkoutSessionShowExerciseScreenContent {
            view: root.view
            file: file.file
        }
    }
}

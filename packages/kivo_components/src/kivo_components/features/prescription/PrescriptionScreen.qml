import QtQuick
import Kivo

// Waits for the exercise video's cache lookup, then the player with the cached file (or none:
// it streams while the file is cached). hasCustomAction (the relief flow): the player's next
// control and its countdown's end call customAction instead of previewing the next exercise.
Item {
    id: root
    objectName: "prescriptionScreen"
    property string prescribedExerciseId
    property string index
    property bool hasCustomAction: false
    signal customAction()

    PrescriptionScreenModel {
        id: screen
        prescribedExerciseId: root.prescribedExerciseId
    }

    ScreenStates {
        anchors.fill: parent
        display: screen.display
        contentName: "prescriptionScreenContent"
        loading: PrescriptionLoading {}
        content: PrescriptionContent {
            prescribedExerciseId: root.prescribedExerciseId
            index: root.index
            exerciseData: screen.view
            hasCustomAction: root.hasCustomAction
            onCustomAction: root.customAction()
        }
    }
}

import QtQuick
import Kivo

// Route "prescription": the exercise `prescribedExerciseId` at `index` of the flat sequence
// ("" for none): the skeleton while it loads, the error page when it fails, the player then.
Item {
    id: root
    objectName: "prescriptionPage"
    // 64-bit ids as decimal text.
    property string prescribedExerciseId
    property string index

    PrescriptionPageModel {
        id: page
        prescribedExerciseId: root.prescribedExerciseId
    }

    ScreenStates {
        anchors.fill: parent
        display: page.display
        errorName: "prescriptionPageError"
        contentName: "prescriptionPageScreen"
        loading: PrescriptionLoading {}
        content: PrescriptionScreen {
            prescribedExerciseId: root.prescribedExerciseId
            index: root.index
        }
    }
}

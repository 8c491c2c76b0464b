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

    PrescriptionLoading {
        anchors.fill: parent
        visible: page.display === AsyncDisplay.Loading
    }
    Loader {
        objectName: "prescriptionPageError"
        anchors.fill: parent
        active: page.display === AsyncDisplay.Error
        sourceComponent: ErrorScreen {}
    }
    Loader {
        objectName: "prescriptionPageScreen"
        anchors.fill: parent
        active: page.display === AsyncDisplay.Data
        sourceComponent: PrescriptionScreen {
            prescribedExerciseId: root.prescribedExerciseId
            index: root.index
        }
    }
}

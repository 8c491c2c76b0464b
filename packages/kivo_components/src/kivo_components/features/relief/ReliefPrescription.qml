import QtQuick
import Kivo
import Kivo.Prescriptions

// A prescription page of the flow: the player without an index (no previous step); its next
// control and its countdown's end go on with the flow (next).
Item {
    id: root
    objectName: "reliefPrescription"
    property string reliefId
    property string prescribedExerciseId
    signal next()

    ReliefPageLoadModel {
        id: load
        kind: ReliefScreenKind.Prescription
        pageId: root.prescribedExerciseId
    }

    ScreenStates {
        anchors.fill: parent
        display: load.display
        contentName: "reliefPrescriptionPlayer"
        loading: PrescriptionLoading {}
        content: PrescriptionScreen {
            prescribedExerciseId: root.prescribedExerciseId
            index: ""
            hasCustomAction: true
            onCustomAction: root.next()
        }
    }
}

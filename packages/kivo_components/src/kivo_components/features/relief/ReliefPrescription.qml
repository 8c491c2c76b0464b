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

    PrescriptionLoading {
        anchors.fill: parent
        visible: load.display === AsyncDisplay.Loading
    }
    Loader {
        anchors.fill: parent
        active: load.display === AsyncDisplay.Error
        sourceComponent: ErrorScreen {}
    }
    Loader {
        objectName: "reliefPrescriptionPlayer"
        anchors.fill: parent
        active: load.display === AsyncDisplay.Data
        sourceComponent: PrescriptionScreen {
            prescribedExerciseId: root.prescribedExerciseId
            index: ""
            hasCustomAction: true
            onCustomAction: root.next()
        }
    }
}

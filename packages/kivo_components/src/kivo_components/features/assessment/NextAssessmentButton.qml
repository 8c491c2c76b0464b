import QtQuick
import Kivo

// "Continue" to the next assessment of the list category, shown when there is one; the
// completion dialog's model counts the start and puts the next assessment in place.
Item {
    id: root
    objectName: "nextAssessmentButton"
    required property AssessmentCompleteModel model
    readonly property bool available: model.view.showContinue

    implicitWidth: button.implicitWidth
    implicitHeight: available ? button.implicitHeight : 0
    visible: available

    KivoRaisedButton {
        id: button
        objectName: "nextAssessmentContinue"
        anchors.fill: parent
        text: "Continue"
        onClicked: root.model.continueToNext()
    }
}

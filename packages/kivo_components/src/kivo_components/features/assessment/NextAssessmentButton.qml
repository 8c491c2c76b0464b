import QtQuick
import Kivo
import Kivo.State

// "Continue" to the next assessment of the list category, when there is one: counts a started
// assessment, closes the completion dialog and puts the next assessment in place of this one.
Item {
    id: root
    objectName: "nextAssessmentButton"
    property int assessmentId
    readonly property var nextId: next.data
    readonly property bool available: next.status === "data" && nextId !== undefined && nextId !== null

    implicitWidth: button.implicitWidth
    implicitHeight: available ? button.implicitHeight : 0
    visible: available

    HolderWatch {
        id: next
        holder: "nextAssessmentIdProvider"
        args: [root.assessmentId]
    }
    HolderWatch {
        id: starter
        holder: "assessmentStartProvider"
    }

    KivoRaisedButton {
        id: button
        objectName: "nextAssessmentContinue"
        anchors.fill: parent
        text: "Continue"
        onClicked: {
            const target = root.nextId
            starter.invoke("start")
            KivoNav.pop()
            KivoNav.replace("assessment", { assessmentId: target })
        }
    }
}

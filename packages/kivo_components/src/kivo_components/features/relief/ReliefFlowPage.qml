import QtQuick
import Kivo

// Route "relief-flow": the page the backend chose. The spinner while any request runs (the
// page that was shown goes at once), the error page after a failure (no retry), then an
// assessment, a prescribed exercise, the word "Infographic", or the closing page.
Item {
    id: root
    objectName: "reliefFlowPage"
    // A 64-bit id as decimal text.
    property string reliefId

    ReliefFlowPageModel {
        id: flow
        reliefId: root.reliefId
    }
    readonly property int screen: flow.view.screen

    Rectangle {
        objectName: "reliefFlowLoading"
        anchors.fill: parent
        visible: root.screen === ReliefScreenKind.Loading
        color: "white"
        LoadingFadingCircle { anchors.centerIn: parent }
    }
    Loader {
        objectName: "reliefFlowError"
        anchors.fill: parent
        active: root.screen === ReliefScreenKind.Error
        sourceComponent: ErrorScreen {}
    }
    Loader {
        objectName: "reliefFlowAssessment"
        anchors.fill: parent
        active: root.screen === ReliefScreenKind.Assessment
        sourceComponent: ReliefAssessment {
            reliefId: root.reliefId
            assessmentId: flow.view.pageId
            onAnswered: (values) => flow.submitAnswers(values)
        }
    }
    Loader {
        objectName: "reliefFlowPrescription"
        anchors.fill: parent
        active: root.screen === ReliefScreenKind.Prescription
        sourceComponent: ReliefPrescription {
            reliefId: root.reliefId
            prescribedExerciseId: flow.view.pageId
            onNext: flow.next()
        }
    }
    Loader {
        objectName: "reliefFlowInfographic"
        anchors.fill: parent
        active: root.screen === ReliefScreenKind.Infographic
        sourceComponent: Rectangle {
            color: "white"
            KivoText {
                objectName: "reliefInfographic"
                anchors.centerIn: parent
                role: "bodyLarge"
                text: "Infographic"
                Accessible.role: Accessible.Heading
            }
        }
    }
    Loader {
        objectName: "reliefFlowSuccess"
        anchors.fill: parent
        active: root.screen === ReliefScreenKind.Success
        sourceComponent: ReliefFlowSuccessPage {
            onTryAnotherMove: flow.tryAnotherMove()
            onLeaveForNow: flow.leaveForNow()
        }
    }
}

import QtQuick
import Kivo
import Kivo.Assessments

// An assessment page of the flow: the assessment screen, whose action hands its answers to
// the flow (answered) instead of submitting them.
Item {
    id: root
    objectName: "reliefAssessment"
    property string reliefId
    property string assessmentId
    signal answered(var values)

    ReliefPageLoadModel {
        id: load
        kind: ReliefScreenKind.Assessment
        pageId: root.assessmentId
    }

    AssessmentLoading {
        anchors.fill: parent
        visible: load.display === AsyncDisplay.Loading
    }
    Loader {
        anchors.fill: parent
        active: load.display === AsyncDisplay.Error
        sourceComponent: ErrorScreen {}
    }
    Loader {
        objectName: "reliefAssessmentContent"
        anchors.fill: parent
        active: load.display === AsyncDisplay.Data
        sourceComponent: AssessmentContent {
            assessmentId: root.assessmentId
            hasCustomAction: true
            onCustomAction: (values) => root.answered(values)
        }
    }
}

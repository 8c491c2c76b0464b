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

    ScreenStates {
        anchors.fill: parent
        display: load.display
        contentName: "reliefAssessmentContent"
        loading: AssessmentLoading {}
        content: AssessmentContent {
            assessmentId: root.assessmentId
            hasCustomAction: true
            onCustomAction: (values) => root.answered(values)
        }
    }
}

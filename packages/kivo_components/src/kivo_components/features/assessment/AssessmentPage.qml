import QtQuick
import Kivo

// Route "assessment": loads the assessment `assessmentId` and shows its answer screen, the
// loading page meanwhile, or the error page.
Item {
    id: root
    objectName: "assessmentPage"
    // The route's argument: a 64-bit id as decimal text.
    property string assessmentId

    AssessmentPageModel {
        id: page
        assessmentId: root.assessmentId
    }

    ScreenStates {
        anchors.fill: parent
        display: page.display
        errorName: "assessmentPageError"
        loading: AssessmentLoading {}
        // Made with the page, drawn once the assessment is there (it waits for that itself).
        keepContent: true
        content: AssessmentContent { assessmentId: root.assessmentId }
    }
}

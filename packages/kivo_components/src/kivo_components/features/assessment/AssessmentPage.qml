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

    AssessmentLoading {
        anchors.fill: parent
        visible: page.display === AsyncDisplay.Loading
    }
    Loader {
        objectName: "assessmentPageError"
        anchors.fill: parent
        active: page.display === AsyncDisplay.Error
        sourceComponent: ErrorScreen {}
    }
    // Made with the page, drawn once the assessment is there (it waits for that itself).
    AssessmentContent {
        anchors.fill: parent
        visible: page.display === AsyncDisplay.Data
        assessmentId: root.assessmentId
    }
}

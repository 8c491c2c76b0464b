import QtQuick
import Kivo
import Kivo.State

// Route "assessment": loads the assessment `assessmentId` and shows its answer screen, the
// loading page meanwhile, or the error page.
Item {
    id: root
    objectName: "assessmentPage"
    property int assessmentId

    HolderWatch {
        id: assessmentWatch
        holder: "getAssessmentProvider"
        args: [root.assessmentId]
    }

    // Opened by the host on this assessment, the page itself counts the start.
    HolderWatch {
        id: starter
        holder: "assessmentStartProvider"
    }
    Component.onCompleted: starter.invoke("pageOpened", root.assessmentId, KivoNav.routeNames.length)

    AssessmentLoading {
        anchors.fill: parent
        visible: assessmentWatch.status === "loading"
    }
    Loader {
        objectName: "assessmentPageError"
        anchors.fill: parent
        active: assessmentWatch.status === "error"
        sourceComponent: ErrorScreen {}
    }
    Loader {
        objectName: "assessmentPageContent"
        anchors.fill: parent
        active: assessmentWatch.status === "data"
        sourceComponent: AssessmentContent {
            assessment: assessmentWatch.data
        }
    }
}

import QtQuick
import Kivo

// Route "health-score": the user's movement health score and body segment flags, the
// loading view while they come, or the error page.
Item {
    id: root
    objectName: "healthScorePage"

    HealthScorePageModel { id: page }

    Loader {
        objectName: "healthScorePageLoading"
        anchors.fill: parent
        active: page.display === AsyncDisplay.Loading
        sourceComponent: HealthScoreScreenLoading {}
    }
    Loader {
        objectName: "healthScorePageError"
        anchors.fill: parent
        active: page.display === AsyncDisplay.Error
        sourceComponent: ErrorScreen {}
    }
    Loader {
        objectName: "healthScorePageContent"
        anchors.fill: parent
        active: page.display === AsyncDisplay.Data
        sourceComponent: HealthScoreScreenContent {}
    }
}

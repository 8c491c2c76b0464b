import QtQuick
import Kivo

// Route "health-score": the user's movement health score and body segment flags, the
// loading view while they come, or the error page.
Item {
    id: root
    objectName: "healthScorePage"

    HealthScorePageModel { id: page }

    ScreenStates {
        anchors.fill: parent
        display: page.display
        loadingName: "healthScorePageLoading"
        errorName: "healthScorePageError"
        contentName: "healthScorePageContent"
        loading: HealthScoreScreenLoading {}
        content: HealthScoreScreenContent {}
    }
}

import QtQuick
import Kivo

// Route "minis": the ready-made sessions the backend offers the user, the loading view
// while they come, or the error page. What is shown and what a tap opens are the model's
// (SessionsPageModel).
Item {
    id: root
    objectName: "sessionsPage"

    SessionsPageModel { id: sessions }

    ScreenStates {
        anchors.fill: parent
        display: sessions.display
        loadingName: "sessionsPageLoading"
        errorName: "sessionsPageError"
        contentName: "sessionsPageContent"
        loading: WorkoutPregeneratedLoading {}
        content: WorkoutPregeneratedContent {}
    }
}

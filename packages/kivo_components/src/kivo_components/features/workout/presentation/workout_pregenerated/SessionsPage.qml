import QtQuick
import Kivo

// Route "minis": the ready-made sessions the backend offers the user, the loading view
// while they come, or the error page. What is shown and what a tap opens are the model's
// (SessionsPageModel).
Item {
    id: root
    objectName: "sessionsPage"

    SessionsPageModel { id: sessions }

    Loader {
        objectName: "sessionsPageLoading"
        anchors.fill: parent
        active: sessions.display === AsyncDisplay.Loading
        sourceComponent: WorkoutPregeneratedLoading {}
    }
    Loader {
        objectName: "sessionsPageError"
        anchors.fill: parent
        active: sessions.display === AsyncDisplay.Error
        sourceComponent: ErrorScreen {}
    }
    Loader {
        objectName: "sessionsPageContent"
        anchors.fill: parent
        active: sessions.display === AsyncDisplay.Data
        sourceComponent: WorkoutPregeneratedContent {}
    }
}

import QtQuick
import Kivo

// The route "assessments": the skeleton while the catalogue loads (first load, or a new
// user id), the error page when it fails, the list otherwise (also during a refresh after an
// invalidation, when the previous entries stay on screen).
Item {
    id: root
    objectName: "assessmentsPage"

    AssessmentsPageModel { id: list }

    ScreenStates {
        objectName: "assessmentsPageView"
        anchors.fill: parent
        display: list.display
        loading: AssessmentsLoadingList {}
        content: AssessmentsContentList {}
    }
}

import QtQuick
import Kivo

// The route "assessments": the skeleton while the catalogue loads (first load, or a new
// user id), the error page when it fails, the list otherwise (also during a refresh after an
// invalidation, when the previous entries stay on screen).
Item {
    id: root
    objectName: "assessmentsPage"

    ScreenStates {
        objectName: "assessmentsPageView"
        anchors.fill: parent
        display: list.display
        loading: AssessmentsLoadingList {}
        content: AssessmentsContentList {}
    }

    // Declared after the view: the page's objects complete last to first, so the model asks
    // for the catalogue before the skeleton is made, and the request runs while it is.
    AssessmentsPageModel { id: list }
}

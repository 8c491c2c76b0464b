import QtQuick
import Kivo

// The route "assessments": the skeleton while the catalogue loads (first load, or a new
// user id), the error page when it fails, the list otherwise (also during a refresh after an
// invalidation, when the previous entries stay on screen).
Item {
    id: root
    objectName: "assessmentsPage"

    Loader {
        id: content
        objectName: "assessmentsPageView"
        anchors.fill: parent
        sourceComponent: list.display === AsyncDisplay.Error ? errorView
                       : list.display === AsyncDisplay.Data ? listView
                       : loadingView
    }

    // Declared after the view: the page's objects complete last to first, so the model asks
    // for the catalogue before the skeleton is made, and the request runs while it is.
    AssessmentsPageModel { id: list }

    Component {
        id: loadingView
        AssessmentsLoadingList {}
    }
    Component {
        id: errorView
        ErrorScreen {}
    }
    Component {
        id: listView
        AssessmentsContentList {}
    }
}

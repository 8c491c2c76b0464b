import QtQuick
import Kivo
import Kivo.State

// The route "assessments": the skeleton while the catalogue loads (first load, or a new
// user id), the error page when it fails, the list otherwise (also during a refresh after an
// invalidation, when the previous entries stay on screen).
Item {
    id: root
    objectName: "assessmentsPage"

    HolderWatch {
        id: assessments
        holder: "assessmentsProvider"
    }
    readonly property string view: assessments.status

    Loader {
        id: content
        objectName: "assessmentsPageView"
        anchors.fill: parent
        sourceComponent: root.view === "error" ? errorView
                       : root.view === "data" ? listView
                       : loadingView
    }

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
        AssessmentsContentList {
            assessmentsCategories: assessments.data
        }
    }
}

import QtQuick
import Kivo

// The route "session-builder": placeholder cards while the questions load, the standard
// error page when they fail, the questions otherwise.
Item {
    id: root
    objectName: "sessionBuilderPage"

    SessionBuilderModel {
        id: builder
        objectName: "sessionBuilderModel"
    }

    Loader {
        objectName: "sessionBuilderPageView"
        anchors.fill: parent
        sourceComponent: builder.display === AsyncDisplay.Error ? errorView
                       : builder.display === AsyncDisplay.Data ? inputView
                       : loadingView
    }

    Component {
        id: loadingView
        SessionBuilderLoading {}
    }
    Component {
        id: errorView
        ErrorScreen {}
    }
    Component {
        id: inputView
        SessionBuilderInput { model: builder }
    }
}

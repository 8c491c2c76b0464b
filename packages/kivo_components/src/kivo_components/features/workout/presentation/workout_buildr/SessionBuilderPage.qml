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

    ScreenStates {
        objectName: "sessionBuilderPageView"
        anchors.fill: parent
        display: builder.display
        loading: SessionBuilderLoading {}
        content: SessionBuilderInput { model: builder }
    }
}

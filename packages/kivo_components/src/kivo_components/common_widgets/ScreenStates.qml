import QtQuick
import Kivo

// What a screen over one async value shows, from its model's `display`: `loading` while it
// loads, `error` (the standard error page unless given) when it failed, `content` once it is
// there. Each is made when its state comes and dropped when it goes; with keepContent the
// content is made at once and only drawn once the data is there (a screen that waits for its
// own first frame). The three places are named loadingName, errorName and contentName.
Item {
    id: root
    // AsyncDisplay.Loading, .Error or .Data.
    required property int display
    property Component loading: null
    property Component error: Component { ErrorScreen {} }
    property Component content: null
    property bool keepContent: false
    property string loadingName
    property string errorName
    property string contentName

    Loader {
        objectName: root.loadingName
        anchors.fill: parent
        active: root.display === AsyncDisplay.Loading
        sourceComponent: root.loading
    }
    Loader {
        objectName: root.errorName
        anchors.fill: parent
        active: root.display === AsyncDisplay.Error
        sourceComponent: root.error
    }
    Loader {
        objectName: root.contentName
        anchors.fill: parent
        active: root.keepContent || root.display === AsyncDisplay.Data
        visible: root.display === AsyncDisplay.Data
        sourceComponent: root.content
    }
}

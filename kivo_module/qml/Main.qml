import QtQuick
import Kivo

// The module's window: MyApp's navigator, drawn full screen. (Window is QtQuick's own: the
// QtQuick.Window import loads a plugin of its own before the first frame.)
Window {
    id: window
    width: 390
    height: 844
    visible: true
    title: "KIVO SDK Module"
    color: "white"

    NavigatorView {
        objectName: "navigatorView"
        anchors.fill: parent
        navigator: KivoShell.navigator
        // Keys reach the top route (its Loader is a focus scope) and come back up here.
        focus: true
    }
}

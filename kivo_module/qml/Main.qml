import QtQuick
import QtQuick.Window
import Kivo

// The module's window: MyApp's navigator, drawn full screen.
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
    }
}

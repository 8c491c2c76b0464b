import QtQuick
import QtQuick.Window

// The window kivo-host --self-test builds each screen in.
Window {
    width: 390
    height: 844
    visible: true
    color: "white"
}

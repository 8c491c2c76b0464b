import QtQuick
import Kivo

// Round close control: a tap closes the module (closeRequested(), then KivoShell.closeModule()).
RoundedButton {
    id: root
    objectName: "customCloseButton"
    property bool handleWithShell: true
    signal closeRequested()
    icon: "assets/icon_close.svg"
    accessibleName: "Close"
    onTapped: {
        closeRequested()
        if (handleWithShell) KivoShell.closeModule()
    }
}

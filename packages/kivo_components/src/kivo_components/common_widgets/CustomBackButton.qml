import QtQuick
import Kivo

// Back control. Whether it goes back or closes the module is decided once, when built:
// `canGoBack` starts as KivoShell.canPop() (a caller may set it). A tap then emits
// backRequested() or, on the first page, closeRequested(), and with handleWithShell hands
// that decision to KivoShell.goBackOrClose (the previous page, or exitSDK).
RoundedButton {
    id: root
    objectName: "customBackButton"
    property bool canGoBack: KivoShell.canPop()
    property bool handleWithShell: true
    readonly property bool goesBack: _decided ? _goesBack : canGoBack
    property bool _decided: false
    property bool _goesBack: false
    signal backRequested()
    signal closeRequested()

    icon: "assets/icon_arrow_back.svg"
    accessibleName: goesBack ? "Back" : "Close"
    Component.onCompleted: { _goesBack = canGoBack; _decided = true }
    onTapped: {
        if (_goesBack) backRequested()
        else closeRequested()
        if (handleWithShell) KivoShell.goBackOrClose(_goesBack)
    }
}

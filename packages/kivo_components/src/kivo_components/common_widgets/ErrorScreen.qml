import QtQuick
import Kivo

// The page a data screen shows when its data fails to load. "GO BACK" goes back when the
// navigator could go back at build time, else closes the module (same contract as
// CustomBackButton: canGoBack, backRequested/closeRequested, handleWithShell).
KivoScaffold {
    id: root
    objectName: "errorScreen"
    property bool canGoBack: KivoShell.canPop()
    property bool handleWithShell: true
    property bool _goesBack: false
    signal backRequested()
    signal closeRequested()

    backgroundColor: "#1AF05449"
    heightTop: 200
    contentTopPadding: 72
    Component.onCompleted: _goesBack = canGoBack

    Column {
        x: 24
        width: parent.width - 48
        AppBarSpacing {}
        RoundedContainer {
            width: parent.width
            height: 230
            Column {
                anchors.verticalCenter: parent.verticalCenter
                x: 24
                width: parent.width - 48
                KivoText {
                    objectName: "errorScreenText"
                    role: "headlineSmall"
                    font: KivoTheme.withWeight(KivoTheme.fonts.headlineSmall, 800)
                    color: KivoTheme.colors.kivoNavy
                    text: "Something went wrong."
                    Accessible.role: Accessible.Heading
                    horizontalAlignment: Text.AlignHCenter
                    x: 16
                    width: parent.width - 32
                }
                Item { width: 1; height: 48 }
                KivoRaisedButton {
                    objectName: "errorScreenGoBack"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, parent.width)
                    text: "GO BACK"
                    onClicked: {
                        if (root._goesBack) root.backRequested()
                        else root.closeRequested()
                        if (root.handleWithShell) KivoShell.goBackOrClose(root._goesBack)
                    }
                }
            }
        }
    }
}

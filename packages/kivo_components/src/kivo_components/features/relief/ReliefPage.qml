import QtQuick
import Kivo

// Route "relief": the flow's welcome page. "GET STARTED" opens the flow over it; the close
// button closes the module.
Rectangle {
    id: root
    objectName: "reliefPage"
    // A 64-bit id as decimal text.
    property string reliefId
    color: KivoTheme.colors.assessmentsLight

    ReliefPageModel {
        id: page
        reliefId: root.reliefId
    }

    CustomCloseButton {
        objectName: "reliefClose"
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: 48
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 120
        width: parent.width - 48
        spacing: 24

        RoundedContainer {
            objectName: "reliefWelcomeCard"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180
            height: 180
            Image {
                anchors.fill: parent
                anchors.margins: 24
                source: KivoTheme.assetUrl("assets/empty_image.svg")
                fillMode: Image.PreserveAspectFit
                sourceSize.width: 132
            }
        }
        KivoText {
            objectName: "reliefWelcomeTitle"
            Accessible.role: Accessible.Heading
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            role: "headlineLarge"
            color: KivoTheme.colors.kivoNavy
            text: "Welcome message"
        }
        KivoText {
            objectName: "reliefWelcomeText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            role: "bodyLarge"
            color: KivoTheme.colors.kivoNavy
            text: "A bit of context to let them know what they're in for."
        }
    }

    KivoRaisedButton {
        objectName: "reliefGetStarted"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        text: "GET STARTED"
        onClicked: page.getStarted()
    }
}

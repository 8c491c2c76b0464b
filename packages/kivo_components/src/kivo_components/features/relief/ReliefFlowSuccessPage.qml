import QtQuick
import Kivo

// The flow's closing page. "TRY ANOTHER MOVE" runs the flow again from its first node (the
// answers given stay with it); "LEAVE FOR NOW" and the close button close the module.
Rectangle {
    id: root
    objectName: "reliefFlowSuccessPage"
    signal tryAnotherMove()
    signal leaveForNow()
    color: KivoTheme.colors.assessmentsLight

    CustomCloseButton {
        objectName: "reliefSuccessClose"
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
            objectName: "reliefSuccessTitle"
            Accessible.role: Accessible.Heading
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            role: "headlineLarge"
            color: KivoTheme.colors.kivoNavy
            text: "Confirmation message"
        }
        KivoText {
            objectName: "reliefSuccessText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            role: "bodyLarge"
            color: KivoTheme.colors.kivoNavy
            text: "Based on user responses and re-assessments, giving option to go through another circuit or leave for now."
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        spacing: 8
        KivoRaisedButton {
            objectName: "reliefTryAnotherMove"
            text: "Try another move".toUpperCase()
            onClicked: root.tryAnotherMove()
        }
        KivoTextButton {
            objectName: "reliefLeaveForNow"
            text: "leave for now".toUpperCase()
            onClicked: root.leaveForNow()
        }
    }
}

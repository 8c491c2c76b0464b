import QtQuick
import Kivo

// The route "buildr-session-loading": the generation of a workout. "Tailoring to you..."
// while it waits and asks, "Workout not found with attributes selected" when it fails, and
// nothing once a workout is there: the model then puts the session overview in this page's
// place.
Item {
    id: root
    objectName: "sessionLoadingPage"

    SessionLoadingModel {
        id: generation
        objectName: "sessionLoadingModel"
    }

    ScreenStates {
        objectName: "sessionLoadingPageView"
        anchors.fill: parent
        display: generation.display
        loading: LoadingWidget {
            showDescriptionTexts: true
            Accessible.role: Accessible.StaticText
            Accessible.ignored: KivoAccessible.hidden
            Accessible.name: "Tailoring to you..."
        }
        error: Rectangle {
            objectName: "sessionNotFound"
            color: "white"
            Column {
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 16
                KivoText {
                    objectName: "sessionNotFoundText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    role: "bodyLarge"
                    text: "Workout not found with attributes selected"
                    Accessible.role: Accessible.Heading
                    Accessible.ignored: KivoAccessible.hidden
                    Accessible.name: text
                }
                KivoRaisedButton {
                    objectName: "sessionNotFoundGoBack"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, parent.width)
                    text: "GO BACK"
                    onClicked: generation.goBack()
                }
            }
        }
        content: Item { objectName: "sessionLoadingEmpty" }
    }
}

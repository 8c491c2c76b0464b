import QtQuick
import Kivo

// Route "prescription-preview" (a full-screen dialog): "get ready" for the next exercise with
// a five-second countdown, then its page replaces the player. The back arrow only closes the
// preview; the next arrow goes on at once.
Rectangle {
    id: root
    objectName: "prescriptionPreviewDialog"
    property string prescribedExerciseId
    property string index
    property string name
    property string videoUrl
    color: KivoTheme.colors.kivoBeige

    PrescriptionPreviewModel {
        id: preview
        prescribedExerciseId: root.prescribedExerciseId
        index: root.index
        name: root.name
        videoUrl: root.videoUrl
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 64
        width: parent.width - 48
        spacing: 24

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24
            RoundedButton {
                objectName: "previewBack"
                anchors.verticalCenter: parent.verticalCenter
                icon: "assets/icon_arrow_back.svg"
                accessibleName: "Back to the exercise"
                onTapped: preview.back()
            }
            Column {
                width: 100
                KivoText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    role: "labelMedium"
                    text: "get ready".toUpperCase()
                }
                KivoText {
                    objectName: "previewCountdown"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    role: "displayMedium"
                    wrapMode: Text.NoWrap
                    color: KivoTheme.colors.prescriptions
                    text: preview.view.timerText
                }
            }
            RoundedButton {
                objectName: "previewNext"
                anchors.verticalCenter: parent.verticalCenter
                icon: "assets/icon_arrow_next.svg"
                accessibleName: "Start the next exercise now"
                onTapped: preview.next()
            }
        }
        KivoText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            role: "labelSmall"
            color: KivoTheme.colors.prescriptions
            text: "next prescription".toUpperCase()
        }
        KivoText {
            objectName: "previewName"
            Accessible.role: Accessible.Heading
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            role: "headlineMedium"
            color: KivoTheme.colors.kivoNavy
            text: preview.view.name
        }
        Rectangle {
            objectName: "previewVideo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300
            height: 300
            radius: KivoTheme.mediumRadius
            clip: true
            color: "white"
            CachedVideoPlayer {
                anchors.fill: parent
                url: preview.view.videoUrl
            }
        }
    }

    PoweredByBottom {
        anchors.bottom: parent.bottom
        width: parent.width
        backgroundColor: KivoTheme.colors.kivoBeige
        showShadow: false
    }
}

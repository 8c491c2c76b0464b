import QtQuick
import Kivo

// Before each exercise: "GET READY" (the first) or "TAKE A REST" with a countdown, then
// "Next Exercise", its name and its video.
WorkoutSessionFrame {
    id: root
    objectName: "workoutSessionComingUpScreen"
    required property comingUpScreenView view

    SessionCountdownModel {
        id: countdown
        objectName: "sessionComingUpModel"
        kind: SessionScreen.ComingUp
        seconds: root.view.seconds
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 96
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        Column {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            y: 72
            width: parent.width - 48
            spacing: 16
            SessionCountdownRow {
                countdown: countdown
                caption: root.view.caption
                backName: "sessionComingUpBack"
                nextName: "sessionComingUpNext"
            }
            KivoText {
                objectName: "sessionComingUpHeading"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                role: "labelMedium"
                color: KivoTheme.colors.kivoNavy
                text: root.view.heading
            }
            KivoText {
                objectName: "sessionComingUpName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                role: "headlineMedium"
                color: KivoTheme.colors.kivoNavy
                text: root.view.name
                Accessible.role: Accessible.Heading
                Accessible.ignored: KivoAccessible.hidden
                Accessible.name: text
            }
            RoundedContainer {
                objectName: "sessionComingUpVideo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 300
                height: 300
                clip: true
                CachedVideoPlayerWidget {
                    anchors.centerIn: parent
                    width: parent.width
                    url: root.view.videoUrl
                    height: 375
                }
                RoundedCorners {
                    anchors.fill: parent
                    radius: KivoTheme.mediumRadius
                    color: root.pageColor
                }
            }
        }
    }
}

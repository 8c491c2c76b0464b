import QtQuick
import Kivo

// A block begins: "STARTING IN" with its countdown, the phase number and the block's name;
// the welcome sound plays as it shows.
WorkoutSessionFrame {
    id: root
    objectName: "workoutSessionPhaseScreen"
    required property phaseScreenView view

    SessionCountdownModel {
        id: countdown
        objectName: "sessionPhaseModel"
        kind: SessionScreen.Phase
        seconds: root.view.seconds
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 72
        width: parent.width - 48
        spacing: 32
        SessionCountdownRow {
            countdown: countdown
            caption: root.view.caption
            backName: "sessionPhaseBack"
            nextName: "sessionPhaseNext"
        }
        RoundedContainer {
            width: parent.width
            height: card.implicitHeight + 48
            Column {
                id: card
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 8
                KivoText {
                    objectName: "sessionPhaseNumber"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    role: "labelMedium"
                    text: root.view.phaseText
                    Accessible.role: Accessible.StaticText
                    Accessible.ignored: KivoAccessible.hidden
                    Accessible.name: text
                }
                KivoText {
                    objectName: "sessionPhaseBlockName"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    role: "headlineMedium"
                    color: KivoTheme.colors.kivoNavy
                    text: root.view.blockName
                    Accessible.role: Accessible.Heading
                    Accessible.ignored: KivoAccessible.hidden
                    Accessible.name: text
                }
            }
        }
    }
}

import QtQuick
import Kivo

// The gallery's timed exercise, laid out as the prescription player: the exercise's name,
// its countdown, the looping video, the cue list or the player controls, and the audio
// settings sheet behind the sound button. It plays the demo media with the real players.
Item {
    id: root
    objectName: "galleryExercisePlayer"
    width: parent ? parent.width : 390
    height: parent ? parent.height : 844

    GalleryExercise { id: demo }
    ExercisePlayerModel {
        id: player
        objectName: "galleryExerciseModel"
        kind: ExerciseKind.Prescription
        durationSeconds: demo.durationSeconds
        nameAudioUrl: demo.nameAudioUrl
        formTipAudioUrl: demo.formTipAudioUrl
        videoUrl: demo.videoUrl
        videoFile: demo.videoFile
    }

    KivoScaffold {
        anchors.fill: parent
        backgroundColor: KivoTheme.colors.prescriptionsLight
        foregroundColor: KivoTheme.colorOr(KivoTheme.colors.prescriptionsBackground, "white")
        heightTop: 72
        contentTopPadding: 80
        flickable: scroll
        bottomBar: Component { PoweredByBottom { backgroundColor: KivoTheme.colorOr(KivoTheme.colors.prescriptionsBackground, "white") } }

        appBar: Component {
            Item {
                height: 78
                CustomBackButton {
                    id: back
                    objectName: "galleryExerciseBack"
                    handleWithShell: false
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                }
                RoundedContainer {
                    anchors.left: back.right
                    anchors.right: buttons.left
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    height: heading.implicitHeight + 16
                    Column {
                        id: heading
                        anchors.centerIn: parent
                        width: parent.width - 16
                        KivoText {
                            width: parent.width
                            role: "labelMedium"
                            color: KivoTheme.colors.prescriptions
                            horizontalAlignment: Text.AlignHCenter
                            text: "PRESCRIPTION"
                        }
                        KivoText {
                            objectName: "galleryExerciseName"
                            Accessible.role: Accessible.Heading
                            width: parent.width
                            role: "headlineMedium"
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: demo.name
                        }
                    }
                }
                Column {
                    id: buttons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    RoundedButton {
                        objectName: "exerciseSoundButton"
                        icon: "assets/icon_sound.svg"
                        onTapped: player.openAudioSettings()
                        accessibleName: "Audio settings"
                    }
                    RoundedButton {
                        objectName: "exerciseInfoButton"
                        icon: player.view.infoIcon
                        onTapped: player.toggleCues()
                        accessibleName: player.view.showCues ? "Show the timer" : "Show the form cues"
                    }
                }
            }
        }

        Flickable {
            id: scroll
            anchors.fill: parent
            contentHeight: column.height + 24
            boundsBehavior: Flickable.DragOverBounds
            Column {
                id: column
                x: 24
                width: parent.width - 48
                spacing: 8
                AppBarSpacing {}
                ExerciseTimerText { player: player }
                ExerciseVideoView {
                    player: player
                    width: parent.width
                    height: 375
                }
                Item {
                    width: parent.width
                    height: Math.max(controls.implicitHeight, 270)
                    InstructionsList {
                        objectName: "exerciseCues"
                        anchors.fill: parent
                        indicatorColor: KivoTheme.colors.prescriptions
                        instructions: demo.cues
                        opacity: player.view.showCues ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 500 } }
                    }
                    VideoPlayerControls {
                        id: controls
                        width: parent.width
                        isPlaying: player.view.playing
                        opacity: player.view.showCues ? 0 : 1
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 500 } }
                        onTapPrevious: player.restart()
                        onTapPlay: player.togglePlay()
                        onTapForward: player.pause()
                    }
                }
            }
        }
    }

    AudioSettingsDialog { player: player }
}

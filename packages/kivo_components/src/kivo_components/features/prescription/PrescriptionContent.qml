import QtQuick
import Kivo
import Kivo.Prescriptions

// The player: name, countdown, the looping video, and the controls or the written cues.
// ExercisePlayerModel plays the exercise (video, countdown, spoken audio, cue list, the sound
// sheet); PrescriptionContentModel takes the steps to other exercises. This file lays them
// out and forwards taps.
Item {
    id: root
    objectName: "prescriptionContent"
    property string prescribedExerciseId
    property string index
    // PrescriptionScreenView: the exercise and its cached video file.
    property prescriptionScreenView exerciseData
    property bool hasCustomAction: false
    // The next exercise's video is in the file cache.
    readonly property bool nextVideoCached: player.nextVideoCached
    signal customAction()

    ExercisePlayerModel {
        id: exercise
        objectName: "prescriptionExercise"
        kind: ExerciseKind.Prescription
        durationSeconds: root.exerciseData.durationSeconds
        nameAudioUrl: root.exerciseData.nameAudioUrl
        formTipAudioUrl: root.exerciseData.formTipAudioUrl
        videoUrl: root.exerciseData.videoUrl
        videoFile: root.exerciseData.videoFile
    }
    PrescriptionContentModel {
        id: player
        prescribedExerciseId: root.prescribedExerciseId
        index: root.index
        hasCustomAction: root.hasCustomAction
        exercise: exercise
        onCustomActionRequested: root.customAction()
    }

    KivoScaffold {
        id: scaffold
        anchors.fill: parent
        // A video that cannot be played: the error page below replaces the player.
        visible: exercise.view.videoState !== ExerciseVideoState.Failed
        backgroundColor: KivoTheme.colors.prescriptionsLight
        foregroundColor: KivoTheme.colorOr(KivoTheme.colors.prescriptionsBackground, "white")
        heightTop: 72
        contentTopPadding: 80
        flickable: scroll
        bottomBar: Component {
            PoweredByBottom {
                width: scaffold.width
                backgroundColor: KivoTheme.colorOr(KivoTheme.colors.prescriptionsBackground, "white")
                showShadow: false
            }
        }

        appBar: Component {
            Item {
                // As high as the heading card, which a two-line name makes taller than the
                // buttons' column: the content below keeps clear of it.
                implicitHeight: Math.max(78, headingCard.height, buttons.height)
                CustomBackButton {
                    id: back
                    objectName: "prescriptionBack"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                }
                RoundedContainer {
                    id: headingCard
                    objectName: "prescriptionHeading"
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
                        spacing: 2
                        KivoText {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            role: "labelMedium"
                            color: KivoTheme.colors.prescriptions
                            text: "PRESCRIPTION"
                        }
                        KivoText {
                            objectName: "prescriptionName"
                            elidesByDesign: true
                            Accessible.role: Accessible.Heading
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            role: "headlineMedium"
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            text: root.exerciseData.name
                        }
                    }
                }
                Column {
                    id: buttons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    RoundedButton {
                        objectName: "prescriptionSoundButton"
                        icon: "assets/icon_sound.svg"
                        iconColor: KivoTheme.colors.iconsColor
                        accessibleName: "Audio settings"
                        onTapped: exercise.openAudioSettings()
                    }
                    RoundedButton {
                        objectName: "prescriptionInfoButton"
                        icon: exercise.view.infoIcon
                        iconColor: KivoTheme.colors.iconsColor
                        accessibleName: exercise.view.showCues ? "Show the timer" : "Show the form cues"
                        onTapped: exercise.toggleCues()
                    }
                }
            }
        }

        Flickable {
            id: scroll
            objectName: "prescriptionScroll"
            anchors.fill: parent
            clip: true
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragAndOvershootBounds
            // Scrolls also when it fits.
            contentHeight: Math.max(column.height + 16, height + 1)

            Column {
                id: column
                width: scroll.width

                // Clear of the app bar, whose heading card is two lines high.
                Item {
                    width: 1
                    height: Math.max(0, 48 + (scaffold.appBarItem ? scaffold.appBarItem.height : 0) + 8
                                        - scaffold.contentTopPadding)
                }
                Item {
                    objectName: "prescriptionTimerBox"
                    width: parent.width
                    // 55, or the countdown's own height when its type is larger (a host's theme).
                    height: exercise.view.showCues ? 0 : Math.max(55, timer.height)
                    clip: true
                    Behavior on height { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
                    ShadowedTitle {
                        id: timer
                        objectName: "prescriptionTimer"
                        accessibleRole: Accessible.StaticText  // the countdown: text, not the title
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        role: "displayMedium"
                        wrapMode: Text.NoWrap
                        color: KivoTheme.colors.prescriptions
                        text: exercise.timerText
                    }
                }

                ExerciseVideoView {
                    objectName: "prescriptionVideo"
                    player: exercise
                    width: parent.width
                    height: 375
                }

                Item {
                    width: parent.width
                    height: exercise.view.showCues ? Math.max(controls.implicitHeight, cues.height)
                                                   : controls.implicitHeight
                    Behavior on height { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }

                    InstructionsList {
                        id: cues
                        objectName: "prescriptionCues"
                        x: 24
                        width: parent.width - 48
                        height: Math.min(implicitHeight, 270)
                        instructions: root.exerciseData.cues
                        indicatorColor: KivoTheme.colors.prescriptions
                        opacity: exercise.view.showCues ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 500 } }
                    }
                    VideoPlayerControls {
                        id: controls
                        objectName: "prescriptionControls"
                        x: 24
                        width: parent.width - 48
                        isPlaying: exercise.view.playing
                        hasDoubleTapPrevious: player.hasDoubleTapPrevious
                        opacity: exercise.view.showCues ? 0 : 1
                        visible: opacity > 0
                        enabled: !exercise.view.showCues
                        Behavior on opacity { NumberAnimation { duration: 500 } }
                        onTapPrevious: player.tapPrevious()
                        onDoubleTapPrevious: player.doubleTapPrevious()
                        onTapPlay: exercise.togglePlay()
                        onTapForward: player.tapNext()
                    }
                }
            }
        }
    }

    // A video that cannot be played: the error page in place of the player.
    Loader {
        objectName: "prescriptionVideoError"
        anchors.fill: parent
        active: exercise.view.videoState === ExerciseVideoState.Failed
        sourceComponent: ErrorScreen {}
    }

    AudioSettingsDialog { player: exercise }
}

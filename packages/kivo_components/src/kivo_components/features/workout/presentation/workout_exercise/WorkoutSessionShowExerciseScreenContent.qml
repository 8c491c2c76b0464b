import QtQuick
import Kivo
import Kivo.Workout

// One exercise of the session: its name, countdown, looping video, the cue list or the move
// number with the player controls, the audio settings sheet and the leave dialog.
Item {
    id: root
    objectName: "workoutSessionExerciseContent"
    required property exerciseScreenView view
    property string file

    // Plays the exercise that the screen's model gives it.
    ExercisePlayerModel {
        id: player
        objectName: "sessionExercisePlayer"
    }
    WorkoutExerciseScreenModel {
        id: exercise
        objectName: "sessionExerciseModel"
        exercise: root.view
        videoFile: root.file
        player: player
        screenHeight: root.Window.height > 0 ? root.Window.height : root.height
    }

    KivoScaffold {
        id: scaffold
        anchors.fill: parent
        backgroundColor: "white"
        foregroundColor: "white"
        heightTop: 200
        contentTopPadding: 72
        flickable: scroll
        appBar: Component {
            Item {
                height: 78
                RoundedButton {
                    id: backButton
                    objectName: "sessionExerciseBack"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "assets/icon_arrow_back.svg"
                    accessibleName: "Back"
                    onTapped: exercise.back()
                }
                KivoText {
                    objectName: "sessionExerciseBlock"
                    anchors.centerIn: parent
                    // Centred between the buttons, one line, cut to fit whichever its direction.
                    width: Math.max(0, parent.width - 2 * Math.max(backButton.width, sideButtons.width) - 16)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.NoWrap
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    role: "bodyMedium"
                    text: root.view.blockTitle
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Column {
                    id: sideButtons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    RoundedButton {
                        objectName: "exerciseSoundButton"
                        icon: "assets/icon_sound.svg"
                        accessibleName: "Audio settings"
                        onTapped: player.openAudioSettings()
                    }
                    RoundedButton {
                        objectName: "exerciseInfoButton"
                        icon: player.view.infoIcon
                        accessibleName: player.view.showCues ? "Show the timer" : "Show the form cues"
                        onTapped: player.toggleCues()
                    }
                }
            }
        }

        Flickable {
            id: scroll
            anchors.fill: parent
            contentHeight: column.height + 24
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            Column {
                id: column
                x: 24
                width: parent.width - 48
                // The bands follow each other without gaps, from the app bar's bottom: on an
                // 844-high screen the controls end at 813, so pause is reached without
                // scrolling.
                spacing: 0
                Item {
                    width: 1
                    height: Math.max(0, 48 + (scaffold.appBarItem ? scaffold.appBarItem.height : 0)
                                        - scaffold.contentTopPadding)
                }
                Item {
                    objectName: "sessionExerciseNameBand"
                    width: parent.width
                    height: 72
                    KivoText {
                        objectName: "sessionExerciseName"
                        anchors.centerIn: parent
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        role: "headlineMedium"
                        color: KivoTheme.colors.kivoNavy
                        text: root.view.name
                        Accessible.role: Accessible.Heading
                        Accessible.ignored: KivoAccessible.hidden
                        Accessible.name: text
                    }
                }
                ExerciseTimerText {
                    player: player
                    color: KivoTheme.colors.session
                }
                ExerciseVideoView {
                    objectName: "sessionExerciseVideo"
                    anchors.horizontalCenter: parent.horizontalCenter
                    player: player
                    width: exercise.videoBoxSize
                    height: exercise.videoBoxSize
                }
                Item {
                    width: parent.width
                    height: Math.max(bottomRow.implicitHeight, 270)
                    InstructionsList {
                        objectName: "exerciseCues"
                        anchors.fill: parent
                        indicatorColor: KivoTheme.colors.session
                        instructions: root.view.cues
                        opacity: player.view.showCues ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 500 } }
                    }
                    Column {
                        id: bottomRow
                        width: parent.width
                        spacing: 0  // the controls keep 16 above their panel
                        opacity: player.view.showCues ? 0 : 1
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 500 } }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 24
                            IconLabel {
                                objectName: "sessionExerciseModality"
                                asset: "assets/type_icon.svg"
                                label: root.view.modality
                                iconSize: 28
                                useTextStyleBodyLarge: true
                            }
                            IconLabel {
                                objectName: "sessionExerciseMove"
                                asset: "assets/stat_icon.svg"
                                label: root.view.moveText
                                iconSize: 28
                                useTextStyleBodyLarge: true
                            }
                        }
                        VideoPlayerControls {
                            objectName: "sessionExerciseControls"
                            width: parent.width
                            isPlaying: player.view.playing
                            hasDoubleTapPrevious: !root.view.firstExercise
                            onTapPrevious: player.restart()
                            onDoubleTapPrevious: exercise.previous()
                            onTapPlay: player.togglePlay()
                            onTapForward: exercise.forward()
                        }
                    }
                }
            }
        }
    }

    AudioSettingsDialog { player: player }

    KivoDialog {
        id: leaveDialog
        objectName: "sessionLeaveDialog"
        visible: exercise.leaveDialogOpen
        closeAction: () => exercise.closeLeaveDialog()
        AlertDialogView {
            title: "Leave without finishing?"
            content: "If you leave now, this session won't be saved."
            confirmText: "Stay and Finish"
            cancelText: "Leave Anyway"
            colorActions: KivoTheme.colors.ctaButtonActivated ?? KivoTheme.colors.session
            colorTexts: KivoTheme.colors.kivoNavy
            onConfirmed: exercise.stay()
            onCancelled: exercise.leave()
        }
    }
}

import QtQuick
import Kivo

// The route "buildr-session-overview": the generated workout before it starts, block by
// block, each exercise with its video on demand; "Get Started" opens the session.
Item {
    id: root
    objectName: "sessionDetailsPage"

    SessionOverviewModel {
        id: overview
        objectName: "sessionOverviewModel"
    }

    KivoScaffold {
        anchors.fill: parent
        backgroundColor: KivoTheme.colors.sessionLight
        foregroundColor: KivoTheme.colors.sessionsBackground
        heightTop: 200
        contentTopPadding: 72
        appBar: Component {
            Item {
                height: 40
                CustomBackButton {
                    objectName: "sessionDetailsBack"
                    anchors.left: parent.left
                }
            }
        }
        floatingActionButton: Component {
            KivoRaisedButton {
                objectName: "sessionDetailsGetStarted"
                text: "Get Started"
                backgroundColor: KivoTheme.colors.ctaButtonActivated ?? KivoTheme.colors.session
                onClicked: overview.getStarted()
            }
        }

        Flickable {
            objectName: "sessionDetailsScroll"
            anchors.fill: parent
            contentHeight: column.height + 96
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            Column {
                id: column
                x: 24
                width: parent.width - 48
                spacing: 16
                AppBarSpacing { height: 40 }
                ShadowedText {
                    objectName: "sessionDetailsArea"
                    width: parent.width
                    role: "labelMedium"
                    text: overview.view.areaOfBody
                    Accessible.role: Accessible.StaticText  // the workout's name below is the title
                }
                ShadowedText {
                    objectName: "sessionDetailsName"
                    width: parent.width
                    role: "headlineMedium"
                    text: overview.view.workoutName
                }
                Grid {
                    id: boxes
                    width: parent.width
                    columns: 2
                    spacing: 8
                    readonly property real boxWidth: (width - spacing) / 2
                    Repeater {
                        model: [
                            { name: "duration", icon: "assets/clock_icon.svg", label: overview.view.durationText },
                            { name: "exercises", icon: "assets/stat_icon.svg", label: overview.view.exercisesText },
                            { name: "modality", icon: "assets/type_icon.svg", label: overview.view.modality },
                            { name: "equipment", icon: "assets/weight_icon.svg", label: overview.view.equipmentText }
                        ]
                        delegate: Rectangle {
                            required property var modelData
                            objectName: "sessionDetailsBox-" + modelData.name
                            width: boxes.boxWidth
                            height: Math.max(56, info.implicitHeight + 24)
                            radius: KivoTheme.smallRadius
                            color: KivoTheme.colors.sessionPreviewInfoBoxBackground ?? "#FFF5F5F5"
                            IconLabel {
                                id: info
                                x: 12
                                width: parent.width - 24
                                anchors.verticalCenter: parent.verticalCenter
                                asset: modelData.icon
                                label: modelData.label
                                iconSize: 24
                            }
                        }
                    }
                }
                KivoText {
                    objectName: "sessionDetailsDescription"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    role: "bodyMedium"
                    color: KivoTheme.colors.kivoGrey
                    text: overview.view.description
                }
                Repeater {
                    model: overview.view.blocks
                    delegate: Column {
                        id: block
                        required property var modelData
                        objectName: "sessionDetailsBlock"
                        width: column.width
                        spacing: 8
                        KivoText {
                            objectName: "sessionDetailsBlockName"
                            role: "labelMedium"
                            color: KivoTheme.colors.kivoNavy
                            text: block.modelData.blockName
                        }
                        Repeater {
                            model: block.modelData.exercises
                            delegate: ListItemExercise {
                                required property var modelData
                                objectName: "sessionDetailsExercise"
                                width: block.width
                                title: modelData.title
                                imageUrl: modelData.imageUrl
                                onPressed: overview.openExerciseInfo(modelData.blockIndex, modelData.exerciseIndex)
                            }
                        }
                    }
                }
            }
        }
    }

    KivoDialog {
        id: exerciseDialog
        objectName: "sessionDetailsExerciseDialog"
        visible: overview.info.open
        closeAction: () => overview.closeExerciseInfo()
        Column {
            width: parent.width
            spacing: 16
            KivoText {
                objectName: "sessionDetailsExerciseDialogName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                role: "titleLarge"
                color: KivoTheme.colors.kivoNavy
                text: overview.info.name
            }
            Item {
                width: parent.width
                height: 250
                clip: true
                Loader {
                    anchors.fill: parent
                    active: overview.info.open
                    sourceComponent: CachedVideoPlayerWidget {
                        url: overview.info.videoUrl
                        height: 375
                    }
                }
            }
        }
    }
}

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
        foregroundColor: KivoTheme.colorOr(KivoTheme.colors.sessionsBackground, "white")
        heightTop: 200
        contentTopPadding: 72
        flickable: list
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
                backgroundColor: KivoTheme.colorOr(KivoTheme.colors.ctaButtonActivated, KivoTheme.colors.session)
                onClicked: overview.getStarted()
            }
        }

        // The top of the page is the list's header; the blocks' names and exercises are its
        // rows, made only near the viewport.
        ListView {
            id: list
            objectName: "sessionDetailsScroll"
            anchors.fill: parent
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            spacing: 8
            model: overview.view.rows
            // Rows scrolled out are handed the next data instead of being made anew.
            reuseItems: true
            header: Column {
                id: column
                x: 24
                width: list.width - 48
                spacing: 16
                bottomPadding: 8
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
                    InfoBox { name: "duration"; width: boxes.boxWidth; icon: "assets/clock_icon.svg"; label: overview.view.durationText }
                    InfoBox { name: "exercises"; width: boxes.boxWidth; icon: "assets/stat_icon.svg"; label: overview.view.exercisesText }
                    InfoBox { name: "modality"; width: boxes.boxWidth; icon: "assets/type_icon.svg"; label: overview.view.modality }
                    InfoBox { name: "equipment"; width: boxes.boxWidth; icon: "assets/weight_icon.svg"; label: overview.view.equipmentText }
                }
                KivoText {
                    objectName: "sessionDetailsDescription"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    role: "bodyMedium"
                    color: KivoTheme.colors.kivoGrey
                    text: overview.view.description
                }
            }
            footer: Item { width: 1; height: 96 }

            // A block's name (16 below what precedes it) or one of its exercises (8 below).
            delegate: Loader {
                id: row
                required property overviewRowView modelData
                x: 24
                width: list.width - 48
                sourceComponent: modelData.isHeading ? blockName : exercise
                Component {
                    id: blockName
                    Item {
                        height: name.implicitHeight + 8
                        KivoText {
                            id: name
                            objectName: "sessionDetailsBlockName"
                            y: 8
                            width: parent.width
                            // Two lines at most, broken anywhere a word is too long.
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            role: "labelMedium"
                            color: KivoTheme.colors.kivoNavy
                            text: row.modelData.blockName
                        }
                    }
                }
                Component {
                    id: exercise
                    ListItemExercise {
                        objectName: "sessionDetailsExercise"
                        width: row.width
                        title: row.modelData.title
                        imageUrl: row.modelData.imageUrl
                        onPressed: overview.openExerciseInfo(row.modelData.blockIndex, row.modelData.exerciseIndex)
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
                Accessible.role: Accessible.Heading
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

    // One of the four boxes of the workout's facts.
    component InfoBox: Rectangle {
        id: box
        required property string name
        required property string icon
        required property string label
        objectName: "sessionDetailsBox-" + name
        height: Math.max(56, info.implicitHeight + 24)
        radius: KivoTheme.smallRadius
        // No fallback of its own: the overview's other cards' colour.
        color: KivoTheme.colorOr(KivoTheme.colors.sessionPreviewInfoBoxBackground,
                                 KivoTheme.colorOr(KivoTheme.colors.sessionsItemsBackground, "white"))
        IconLabel {
            id: info
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            asset: box.icon
            label: box.label
            iconSize: 24
        }
    }
}

import QtQuick
import Kivo

// The sessions with their data: the title, then the empty state, the grid of all sessions,
// or "Recommended for you" followed by one row of tiles per category. One vertical scroll.
// It shows the SessionsPageModel of the page around it; which display is the model's.
StackScaffold {
    id: root
    objectName: "workoutPregeneratedContent"
    readonly property var view: SessionsPageModel.view

    backgroundColor: KivoTheme.colors.sessionLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.sessionsBackground, "white")

    Flickable {
        id: scroll
        objectName: "sessionsScroll"
        anchors.fill: parent
        clip: true
        // Scrollable (with the overshoot) even when everything fits.
        contentHeight: Math.max(column.height + 32, height + 1)
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds

        Column {
            id: column
            x: 24
            width: scroll.width - 48
            topPadding: 44

            ShadowedText {
                objectName: "sessionsTitle"
                width: column.width
                role: "headlineLarge"
                color: KivoTheme.colors.session
                text: "Your Sessions"
                Accessible.role: Accessible.Heading
                Accessible.ignored: KivoAccessible.hidden
            }
            Item { width: 1; height: 40 }

            EmptyWorkouts {
                objectName: "emptyWorkouts"
                width: column.width
                visible: root.view.content === PregeneratedContent.Empty
            }

            // SliverWorkouts: every offered session, two columns.
            Grid {
                id: grid
                objectName: "sliverWorkouts"
                visible: root.view.content === PregeneratedContent.AllWorkouts
                width: column.width
                columns: 2
                rowSpacing: 24
                columnSpacing: 8
                Repeater {
                    model: root.view.workouts
                    Item {
                        id: cell
                        required property var modelData
                        width: parent ? (parent.width - 8) / 2 : 0
                        height: tile.height
                        WorkoutItem {
                            id: tile
                            anchors.horizontalCenter: parent.horizontalCenter
                            workout: cell.modelData
                            onTapped: SessionsPageModel.open(cell.modelData.templateId)
                        }
                    }
                }
            }

            Column {
                objectName: "sessionsSections"
                visible: root.view.content === PregeneratedContent.Sections
                width: column.width
                spacing: 24

                // SliverRecommendedWorkouts: the header even without a recommendation.
                Column {
                    objectName: "sliverRecommendedWorkouts"
                    width: column.width
                    spacing: 8
                    KivoText {
                        objectName: "recommendedHeader"
                        role: "labelMedium"
                        color: KivoTheme.colors.kivoBlack
                        text: "Recommended for you"
                        Accessible.role: Accessible.StaticText  // a section label
                        Accessible.ignored: KivoAccessible.hidden
                        Accessible.name: text
                    }
                    Repeater {
                        model: root.view.recommended
                        WorkoutRecommendedItem {
                            id: row
                            required property var modelData
                            width: parent ? parent.width : 0
                            workout: row.modelData
                            onTapped: SessionsPageModel.open(row.modelData.templateId)
                        }
                    }
                }

                // SliverWorkoutCategories: per category its name over a row of tiles.
                Repeater {
                    objectName: "sliverWorkoutCategories"
                    model: root.view.categories
                    Column {
                        id: section
                        required property var modelData
                        required property int index
                        objectName: "workoutCategory-" + index
                        width: parent ? parent.width : 0
                        spacing: 8
                        KivoText {
                            objectName: "workoutCategoryName"
                            role: "labelMedium"
                            color: KivoTheme.colors.kivoBlack
                            text: section.modelData.name
                            Accessible.role: Accessible.StaticText  // a section label; the page title is the heading
                            Accessible.ignored: KivoAccessible.hidden
                            Accessible.name: text
                        }
                        ListView {
                            id: tiles
                            objectName: "workoutCategoryRow"
                            width: section.width + 24  // runs to the screen's edge
                            // As high as its tallest tile (the names may take two lines).
                            height: Math.max(160, contentItem.childrenRect.height)
                            orientation: ListView.Horizontal
                            spacing: 8
                            clip: true
                            boundsBehavior: Flickable.DragAndOvershootBounds
                            model: section.modelData.workouts
                            Accessible.role: Accessible.List
                            Accessible.ignored: KivoAccessible.hidden
                            Accessible.name: section.modelData.name
                            delegate: WorkoutItem {
                                id: categoryTile
                                required property var modelData
                                workout: categoryTile.modelData
                                onTapped: SessionsPageModel.open(categoryTile.modelData.templateId)
                            }
                        }
                    }
                }
            }
        }
    }
}

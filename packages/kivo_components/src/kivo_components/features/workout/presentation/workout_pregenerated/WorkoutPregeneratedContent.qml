import QtQuick
import Kivo

// The sessions with their data: the title, then the empty state, the grid of all sessions,
// or "Recommended for you" followed by one row of tiles per category. One vertical scroll.
// It shows the SessionsPageModel of the page around it; which display is the model's.
//
// The scroll is one list whose rows are made only near the viewport (a pair of tiles per
// grid row, a recommended row, a category with its own lazy row of tiles), so a catalogue of
// thousands of sessions costs what the screen shows, not what the backend offers.
StackScaffold {
    id: root
    objectName: "workoutPregeneratedContent"
    readonly property workoutPregeneratedView view: SessionsPageModel.view
    readonly property int workoutCount: view.workouts.length
    readonly property int recommendedCount: view.recommended.length
    readonly property int categoryCount: view.categories.length
    readonly property int shown: view.content
    readonly property real columnWidth: scroll.width - 48

    backgroundColor: KivoTheme.colors.sessionLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.sessionsBackground, "white")

    // What the list's row `index` is: the empty state, a pair of grid tiles, the recommended
    // header, a recommended row, or a category.
    enum RowKind { EmptyRow, PairRow, HeaderRow, RecommendedRow, CategoryRow }
    function kindOf(index: int): int {
        if (shown === PregeneratedContent.Empty) return WorkoutPregeneratedContent.EmptyRow
        if (shown === PregeneratedContent.AllWorkouts) return WorkoutPregeneratedContent.PairRow
        if (index === 0) return WorkoutPregeneratedContent.HeaderRow
        return index <= recommendedCount ? WorkoutPregeneratedContent.RecommendedRow
                                         : WorkoutPregeneratedContent.CategoryRow
    }

    Item {
        // The grid's name while the grid is what the list shows.
        objectName: root.shown === PregeneratedContent.AllWorkouts ? "sliverWorkouts" : "sessionsList"
        anchors.fill: parent

        ListView {
            id: scroll
            objectName: "sessionsScroll"
            anchors.fill: parent
            clip: true
            // Scrollable (with the overshoot) even when everything fits.
            boundsBehavior: Flickable.DragAndOvershootBounds
            // A screen's worth of rows made ahead in each direction.
            cacheBuffer: Math.max(0, height)
            model: root.shown === PregeneratedContent.Empty ? 1
                 : root.shown === PregeneratedContent.AllWorkouts ? Math.ceil(root.workoutCount / 2)
                 : 1 + root.recommendedCount + root.categoryCount
            Accessible.role: Accessible.List
            Accessible.ignored: KivoAccessible.hidden
            Accessible.name: "Your Sessions"

            header: Column {
                x: 24
                width: root.columnWidth
                topPadding: 44
                ShadowedText {
                    objectName: "sessionsTitle"
                    width: parent.width
                    role: "headlineLarge"
                    color: KivoTheme.colors.session
                    text: "Your Sessions"
                    Accessible.role: Accessible.Heading
                    Accessible.ignored: KivoAccessible.hidden
                }
                Item { width: 1; height: 40 }
            }
            footer: Item { width: 1; height: 32 }

            delegate: Item {
                id: slot
                required property int index
                readonly property int kind: root.kindOf(index)
                x: 24
                width: root.columnWidth
                height: loader.item ? loader.item.height + loader.y : 0
                Loader {
                    id: loader
                    // The gaps: 24 between grid rows and between sections, 8 between the
                    // recommended rows.
                    y: slot.kind === WorkoutPregeneratedContent.PairRow && slot.index > 0 ? 24
                     : slot.kind === WorkoutPregeneratedContent.RecommendedRow ? 8
                     : slot.kind === WorkoutPregeneratedContent.CategoryRow ? 24 : 0
                    width: slot.width
                    sourceComponent: slot.kind === WorkoutPregeneratedContent.EmptyRow ? emptyRow
                                   : slot.kind === WorkoutPregeneratedContent.PairRow ? pairRow
                                   : slot.kind === WorkoutPregeneratedContent.HeaderRow ? headerRow
                                   : slot.kind === WorkoutPregeneratedContent.RecommendedRow ? recommendedRow
                                   : categoryRow
                    property int rowIndex: slot.index
                }
            }
        }
    }

    Component {
        id: emptyRow
        EmptyWorkouts {
            objectName: "emptyWorkouts"
            width: parent ? parent.width : 0
            height: implicitHeight
        }
    }

    // SliverWorkouts: every offered session, two columns, 8 apart.
    Component {
        id: pairRow
        Row {
            id: pair
            readonly property int first: parent ? 2 * parent.rowIndex : 0
            width: parent ? parent.width : 0
            spacing: 8
            Repeater {
                model: Math.min(2, root.workoutCount - pair.first)
                Item {
                    id: cell
                    required property int index
                    readonly property workoutTileView workout: root.view.workoutAt(pair.first + index)
                    width: (pair.width - 8) / 2
                    height: tile.height
                    WorkoutItem {
                        id: tile
                        anchors.horizontalCenter: parent.horizontalCenter
                        workout: cell.workout
                        onTapped: SessionsPageModel.open(cell.workout.templateId)
                    }
                }
            }
        }
    }

    // SliverRecommendedWorkouts: the header even without a recommendation.
    Component {
        id: headerRow
        Item {
            objectName: "sliverRecommendedWorkouts"
            width: parent ? parent.width : 0
            height: header.implicitHeight
            KivoText {
                id: header
                objectName: "recommendedHeader"
                width: parent.width
                role: "labelMedium"
                color: KivoTheme.colors.kivoBlack
                text: "Recommended for you"
                Accessible.role: Accessible.StaticText  // a section label; the page title is the heading
                Accessible.name: text
            }
        }
    }

    Component {
        id: recommendedRow
        WorkoutRecommendedItem {
            id: row
            readonly property workoutTileView entry: root.view.recommendedAt(parent ? parent.rowIndex - 1 : -1)
            width: parent ? parent.width : 0
            workout: row.entry
            onTapped: SessionsPageModel.open(row.entry.templateId)
        }
    }

    // SliverWorkoutCategories: per category its name over a row of tiles.
    Component {
        id: categoryRow
        Column {
            id: section
            readonly property int categoryIndex: parent ? parent.rowIndex - 1 - root.recommendedCount : 0
            readonly property workoutSectionView category: root.view.categoryAt(categoryIndex)
            objectName: "workoutCategory-" + categoryIndex
            width: parent ? parent.width : 0
            spacing: 8
            KivoText {
                objectName: "workoutCategoryName"
                width: parent.width
                maximumLineCount: 2
                elide: Text.ElideRight
                role: "labelMedium"
                color: KivoTheme.colors.kivoBlack
                text: section.category.name
                Accessible.role: Accessible.StaticText  // a section label; the page title is the heading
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
                cacheBuffer: 320
                boundsBehavior: Flickable.DragAndOvershootBounds
                model: section.category.workouts
                Accessible.role: Accessible.List
                Accessible.ignored: KivoAccessible.hidden
                Accessible.name: section.category.name
                delegate: WorkoutItem {
                    id: categoryTile
                    required property workoutTileView modelData
                    workout: categoryTile.modelData
                    onTapped: SessionsPageModel.open(categoryTile.modelData.templateId)
                }
            }
        }
    }
}

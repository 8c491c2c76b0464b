import QtQuick
import Kivo

// A list of ExpandedTiles of which at most maxOpened (1) are open. `delegate` builds the
// tile for an index: it is an ExpandedTile whose `index` and `controller` the list sets.
// The controllers are made once, for the itemCount the list starts with.
ListView {
    id: root
    objectName: "expandedTileList"
    property int itemCount: 0
    property int maxOpened: 1
    property int constructor: KivoEnums.Builder
    property Component tile: null
    readonly property ExpandedTileListState tileState: tileListState
    interactive: contentHeight > height
    implicitHeight: contentHeight
    boundsBehavior: Flickable.StopAtBounds
    property bool reverse: false
    verticalLayoutDirection: reverse ? ListView.BottomToTop : ListView.TopToBottom

    ExpandedTileListState {
        id: tileListState
        maxOpened: root.maxOpened
        Component.onCompleted: itemCount = root.itemCount
    }

    model: tileListState.itemCount
    delegate: Loader {
        id: slot
        required property int index
        width: root.width
        sourceComponent: root.tile
        onLoaded: {
            item.controller = tileListState.controller(index)
            if (item.index !== undefined) item.index = index
            item.tapped.connect(() => tileListState.tileTapped(slot.index))
        }
    }
}

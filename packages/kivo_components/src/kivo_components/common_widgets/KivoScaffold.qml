import QtQuick
import Kivo

// The standard screen frame: the page colour over the whole screen, a sheet from heightTop
// down (top corners 20, running past the bottom edge), the content inset by
// contentTopPadding, the app bar row 24 from the sides and 48 from the top, the bottom bar
// and a floating button straddling the bottom bar's top edge (or resting on the screen's
// bottom edge without a bottom bar). appBar, bottomBar and floatingActionButton are
// components; absent ones draw nothing. appBarContent is the same row as an item declared in
// the screen's own file (it can use the screen's ids; an inline Component cannot without a
// warning of qmllint in Qt 6.4). Content begins at contentTopPadding and is drawn whole
// there, even beside the app bar; what scrolls up (`flickable`, the content's vertical
// scroll) goes under the app bar: the clip's top follows the scroll down to the app bar's
// bottom, so nothing that has scrolled shows beside the back button.
Item {
    id: root
    objectName: "kivoScaffold"
    required property color backgroundColor
    property color foregroundColor: "white"
    property real heightTop: 0
    property real contentTopPadding: 0
    default property alias content: contentSlot.data
    property Component appBar: null
    property Item appBarContent: null
    property Component bottomBar: null
    property Component floatingActionButton: null
    property Flickable flickable: null
    readonly property real bottomBarHeight: bottomLoader.item ? bottomLoader.item.height : 0
    readonly property Item appBarItem: appBarContent ? appBarContent : appBarLoader.item
    readonly property Item bottomBarItem: bottomLoader.item
    readonly property Item floatingActionButtonItem: fabLoader.item

    // The app bar comes first for a screen reader (it reads the children in this order, a
    // person sees the Back button above the page), and is drawn over the content (z).
    Item {
        objectName: "kivoScaffoldAppBarContent"
        z: 1
        x: 24
        y: 48
        width: root.width - 48
        height: childrenRect.height
        data: root.appBarContent ? [root.appBarContent] : []
    }
    Loader {
        id: appBarLoader
        objectName: "kivoScaffoldAppBar"
        z: 1
        active: root.appBar !== null
        sourceComponent: root.appBar
        x: 24
        y: 48
        width: root.width - 48
    }
    Rectangle {
        objectName: "kivoScaffoldPage"
        anchors.fill: parent
        color: root.backgroundColor
    }
    Rectangle {
        id: sheet
        objectName: "kivoScaffoldSheet"
        y: root.heightTop
        width: root.width
        height: root.height + radius  // runs past the bottom edge: square bottom corners off screen
        radius: 20
        color: root.foregroundColor
    }
    Item {
        id: contentClip
        objectName: "kivoScaffoldContentClip"
        // The app bar row sits 48 from the top, whichever way it was given.
        readonly property real appBarBottom: root.appBarItem ? 48 + root.appBarItem.height : 0
        readonly property real scrolled: root.flickable
                                         ? Math.max(0, root.flickable.contentY - root.flickable.originY) : 0
        readonly property real clipTop: root.contentTopPadding
                                        + Math.min(scrolled, Math.max(0, appBarBottom - root.contentTopPadding))
        y: clipTop
        width: root.width
        height: Math.max(0, root.height - clipTop - root.bottomBarHeight)
        clip: true
        Item {
            id: contentSlot
            objectName: "kivoScaffoldContent"
            x: 0
            y: root.contentTopPadding - contentClip.clipTop
            width: root.width
            height: root.height - root.contentTopPadding - root.bottomBarHeight
        }
    }
    Loader {
        id: bottomLoader
        objectName: "kivoScaffoldBottomBar"
        active: root.bottomBar !== null
        sourceComponent: root.bottomBar
        width: root.width
        anchors.bottom: parent.bottom
    }
    Loader {
        id: fabLoader
        objectName: "kivoScaffoldFab"
        active: root.floatingActionButton !== null
        sourceComponent: root.floatingActionButton
        anchors.horizontalCenter: parent.horizontalCenter
        y: item ? (bottomLoader.item ? root.height - root.bottomBarHeight - item.height / 2
                                     : root.height - item.height)
                : 0
    }
}

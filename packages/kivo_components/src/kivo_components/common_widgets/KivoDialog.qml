import QtQuick
import QtQuick.Controls
import Kivo

// The module's modal dialog: a white card (radius 20, 16/32 inner space, 16 above it) over a
// 50 % black backdrop that a tap does not close, fading in over 200 ms, with a round close
// button at the card's top right (24 from its right edge) overlapping its top edge.
// show() opens it and returns a Promise of the value it is closed with; finished(result)
// says the same. The close button runs closeAction when one is given, else closes with false.
Popup {
    id: root
    objectName: "kivoDialog"
    default property alias content: cardBody.data
    property var closeAction: null
    property var result: undefined
    property var _resolve: null
    signal finished(var result)

    parent: Overlay.overlay
    modal: true
    dim: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 80, 520) : 300
    padding: 0
    background: null
    // Keyboard focus moves into the dialog while it is open (Tab stays inside it); Escape is
    // its close button.
    focus: true

    Overlay.modal: Rectangle {
        objectName: "kivoDialogBackdrop"
        color: "#80000000"
    }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }

    function show() {
        result = undefined
        const p = new Promise(resolve => { root._resolve = resolve })
        open()
        return p
    }
    function closeWith(value) {
        result = value
        close()
        const resolve = _resolve
        _resolve = null
        finished(value)
        if (resolve) resolve(value)
    }

    // Closing gives the keyboard focus back to what had it when the dialog opened.
    property Item _opener: null
    onAboutToShow: _opener = parent && parent.Window ? parent.Window.activeFocusItem : null
    onClosed: {
        if (_opener) _opener.forceActiveFocus()
        _opener = null
    }

    function closeByButton() {
        if (root.closeAction) root.closeAction()
        else root.closeWith(false)
    }

    contentItem: FocusScope {
        implicitHeight: card.y + card.height
        Accessible.role: Accessible.Dialog
        Accessible.ignored: KivoAccessible.hidden
        // While it is open nothing else of the window reaches a screen reader.
        KivoAccessible.modal: root.visible
        Keys.onEscapePressed: (event) => { event.accepted = true; root.closeByButton() }
        // Close first: a screen reader and Tab follow this order, and it is drawn at the top.
        RoundedButton {
            objectName: "kivoDialogClose"
            z: 1  // over the card's top edge
            x: card.width - 24 - width
            y: 0
            icon: "assets/icon_close.svg"
            accessibleName: "Close"
            onTapped: {
                root.closeByButton()
            }
        }
        Rectangle {
            id: card
            objectName: "kivoDialogCard"
            y: 16
            width: parent.width
            height: cardBody.childrenRect.height + 64
            radius: 20
            color: "white"
            Item {
                id: cardBody
                x: 16
                y: 32
                width: parent.width - 32
                height: childrenRect.height
            }
        }
    }
}

import QtQml
import QtQuick

// One panel of a KivoExpansionPanelList: header (a Component; its item gets `isOpen`, and
// `panel`, this object, when it declares that property), body (a Component, also given
// `panel`), whether a tap on the header toggles it, card colour and elevation, the value that
// identifies it, and what its header and body show (modelData, index).
QtObject {
    property Component header: null
    property Component body: null
    property bool canTapOnHeader: false
    // What a screen reader calls the header's button (the header's drawn texts), and why it
    // cannot be used when it cannot.
    property string accessibleName
    property string accessibleDescription
    property color backgroundColor: "white"
    property real elevation: 2
    property int value: 0
    property var modelData
    property int index: -1
}

import QtQml
import QtQuick

// One panel of a KivoExpansionPanelList: header (a Component; its item gets `isOpen`),
// body (a Component), whether a tap on the header toggles it, card colour and elevation,
// and the value that identifies it.
QtObject {
    property Component header: null
    property Component body: null
    property bool canTapOnHeader: false
    property color backgroundColor: "white"
    property real elevation: 2
    property int value: 0
}

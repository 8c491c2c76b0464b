import QtQuick
import Kivo

// The indicator of an expansion panel: a check mark in expandedColor while expanded, a
// downward chevron in color otherwise (switching at once), size 35 inside its padding.
Item {
    id: root
    property bool isExpanded: false
    property real size: 35
    property real paddingH: 16
    property real paddingV: 24
    property color color: KivoTheme.colors.assessments
    property color expandedColor: KivoTheme.colors.successState
    implicitWidth: size + 2 * paddingH
    implicitHeight: size + 2 * paddingV

    KivoIcon {
        objectName: "expandIconImage"
        x: root.paddingH
        y: root.paddingV
        width: root.size
        height: root.size
        asset: root.isExpanded ? "assets/icon_check.svg" : "assets/icon_chevron_down.svg"
        color: root.isExpanded ? root.expandedColor : root.color
    }
}

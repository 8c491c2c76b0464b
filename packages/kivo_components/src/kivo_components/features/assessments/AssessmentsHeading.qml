import QtQuick
import Kivo

// A category's name over its entries in the assessment list (16 above it unless first).
Item {
    id: root
    property string title
    property bool first: false
    implicitHeight: headingText.implicitHeight + (first ? 0 : 16) + 12

    KivoText {
        id: headingText
        objectName: "assessmentsHeadingText"
        y: root.first ? 0 : 16
        width: parent.width
        role: "labelMedium"
        color: KivoTheme.colors.kivoBlack
        text: root.title
    }
}

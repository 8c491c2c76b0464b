import QtQuick
import Kivo

// The frame of the phase, coming-up and completion screens: the whole page in the session
// background with the "Powered by" bar in the same colour.
Rectangle {
    id: root
    default property alias content: body.data
    readonly property color pageColor: KivoTheme.colorOr(KivoTheme.colors.sessionWorkoutBackground, KivoTheme.colors.kivoBeige)
    color: pageColor

    Item {
        id: body
        anchors.fill: parent
        anchors.bottomMargin: bottom.height
    }
    PoweredByBottom {
        id: bottom
        width: parent.width
        anchors.bottom: parent.bottom
        backgroundColor: root.pageColor
    }
}

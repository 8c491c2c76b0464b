import QtQuick
import Kivo

// A full loading page: the large spinner in successState, optionally the two texts, and the
// "Powered by" bar without shadow.
Rectangle {
    id: root
    objectName: "loadingWidget"
    property bool showDescriptionTexts: false
    color: "white"

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -bottom.height / 2
        width: parent.width - 48
        FadingCircle {
            objectName: "loadingWidgetSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            color: KivoTheme.colors.successState
            size: 80
            duration: 1200
        }
        Item { width: 1; height: 48; visible: root.showDescriptionTexts }
        KivoText {
            objectName: "loadingWidgetTitle"
            visible: root.showDescriptionTexts
            role: "headlineMedium"
            color: KivoTheme.colors.kivoNavy
            text: "Tailoring to you..."
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            width: parent.width
        }
        Item { width: 1; height: 16; visible: root.showDescriptionTexts }
        KivoText {
            objectName: "loadingWidgetText"
            visible: root.showDescriptionTexts
            role: "bodyLarge"
            color: KivoTheme.colors.kivoGrey
            text: "Just a moment while we personalize your session."
            horizontalAlignment: Text.AlignHCenter
            width: 200
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
    PoweredByBottom {
        id: bottom
        width: parent.width
        anchors.bottom: parent.bottom
        showShadow: false
    }
}

import QtQuick
import Kivo

// Body of a leave-confirmation dialog (inside a KivoDialog).
Column {
    id: root
    property string title
    property string content
    property string confirmText
    property string cancelText
    property color colorActions: KivoTheme.primaryColor
    property color colorTexts: KivoTheme.colors.kivoNavy
    signal confirmed()
    signal cancelled()
    width: parent ? parent.width : 300
    spacing: 0

    KivoText {
        id: title
        objectName: "alertTitle"
        role: "headlineMedium"
        text: root.title
        Accessible.role: Accessible.Heading
        color: root.colorTexts
        horizontalAlignment: Text.AlignHCenter
        // 40 from the sides, less when a word would not fit a line (large text).
        x: Math.max(16, Math.min(40, (root.width - widestWord) / 2))
        width: root.width - 2 * x
        FontMetrics { id: titleMetrics; font: title.font }
        readonly property real widestWord: {
            // (Read so that a new font measures again: advanceWidth is a call.)
            if (!titleMetrics.font.family) return 0
            let widest = 0
            for (const word of root.title.split(/\s+/)) widest = Math.max(widest, titleMetrics.advanceWidth(word))
            return Math.ceil(widest)
        }
    }
    Item { width: 1; height: 16 }
    KivoText {
        objectName: "alertContent"
        role: "bodyLarge"
        text: root.content
        horizontalAlignment: Text.AlignHCenter
        x: 40
        width: root.width - 80
    }
    Item { width: 1; height: 32 }
    KivoRaisedButton {
        objectName: "alertConfirm"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width)
        text: root.confirmText
        backgroundColor: root.colorActions
        onClicked: root.confirmed()
    }
    KivoTextButton {
        objectName: "alertCancel"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width)
        text: root.cancelText
        textColor: root.colorActions
        onClicked: root.cancelled()
    }
}

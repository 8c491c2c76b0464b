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
        objectName: "alertTitle"
        role: "headlineMedium"
        text: root.title
        Accessible.role: Accessible.Heading
        color: root.colorTexts
        horizontalAlignment: Text.AlignHCenter
        x: 40
        width: root.width - 80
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

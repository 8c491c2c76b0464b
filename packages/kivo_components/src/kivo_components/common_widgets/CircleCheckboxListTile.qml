import QtQuick
import Kivo

// A settings row with a round check box; toggling emits changed(newValue) and leaves `value`
// to the caller.
Item {
    id: root
    property string title
    property string subtitle
    property color color: KivoTheme.colors.kivoNavy
    property bool value: false
    signal changed(bool newValue)
    implicitWidth: 300
    implicitHeight: Math.max(texts.implicitHeight, 25) + 16

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: box.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        KivoText { role: "headlineSmall"; text: root.title; color: root.color; width: parent.width }
        KivoText { role: "bodySmall"; text: root.subtitle; width: parent.width; visible: text.length > 0 }
    }
    Item {
        id: box
        width: 25; height: 25
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        KivoShadow {
            anchors.fill: parent
            radius: 12.5
            shadow: KivoTheme.shadow("#14000000", 0, 3, 6, 0)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "white"
            // The check box, drawn 1.4 times its usual 18: fully round, 2-wide border.
            Rectangle {
                objectName: "circleCheckbox"
                anchors.centerIn: parent
                width: 18 * 1.4 - 4
                height: width
                radius: width / 2
                color: root.value ? KivoTheme.colors.successState : "transparent"
                border.width: 2
                border.color: root.value ? KivoTheme.colors.successState : root.color
                KivoIcon {
                    visible: root.value
                    anchors.centerIn: parent
                    width: parent.width - 6; height: width
                    asset: "assets/icon_check.svg"
                    color: "white"
                }
            }
        }
        Tappable {
            anchors.fill: parent
            radius: width / 2
            accessibleRole: Accessible.CheckBox
            accessibleName: root.title
            accessibleDescription: root.subtitle
            checkable: true
            checked: root.value
            onTapped: root.changed(!root.value)
        }
    }
}

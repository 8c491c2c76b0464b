import QtQuick
import Kivo

// An answer button of the session builder ("Rectable" is the product's own spelling): a
// white rectangle with small corners and a soft shadow, its border and bold navy text
// marking the chosen answer. A tap anywhere on it emits tapped().
Item {
    id: root
    objectName: "customRectableButton"
    property size buttonSize: Qt.size(75, 75)
    property string text
    property bool selected: false
    // Keeps the keyboard focus when the answers are made again (Tappable.focusKey).
    property string focusKey
    signal tapped()
    width: buttonSize.width
    height: buttonSize.height

    KivoShadow {
        anchors.fill: face
        radius: face.radius
        shadow: KivoTheme.shadow("#1F000000", 0, 2, 6, 0)
    }
    Rectangle {
        id: face
        objectName: "customRectableButtonFace"
        anchors.fill: parent
        radius: 10
        color: "white"
        border.width: 1
        border.color: root.selected ? KivoTheme.colors.session : "white"
    }
    KivoText {
        objectName: "customRectableButtonText"
        anchors.centerIn: parent
        width: parent.width - 8
        height: parent.height - 8
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        // Whole words, drawn smaller when large text would not fit them in the button.
        wrapMode: Text.WordWrap
        fontSizeMode: Text.Fit
        minimumPixelSize: 8
        role: "bodyMedium"
        text: root.text
        color: root.selected ? KivoTheme.colors.kivoNavy : KivoTheme.textColor
        font: root.selected ? KivoTheme.withWeight(KivoTheme.fonts.bodyMedium, 700) : KivoTheme.fonts.bodyMedium
        Accessible.ignored: true  // said by the check box
    }
    // A check box for a screen reader: an answer is chosen or not (the model's selected).
    Tappable {
        anchors.fill: parent
        radius: 10
        accessibleRole: Accessible.CheckBox
        accessibleName: root.text
        checkable: true
        checked: root.selected
        focusKey: root.focusKey
        onTapped: root.tapped()
    }
}

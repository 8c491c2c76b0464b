import QtQuick
import Kivo

// The list's title "Assessments" in the large headline style and the assessments colour,
// centred, over a soft shadow (none when the theme hides drop shadows). The shadow is the
// text drawn in translucent black into a small texture and scaled back up, which blurs it.
Item {
    id: root
    objectName: "assessmentsTitle"
    property string text: "Assessments"
    implicitHeight: label.implicitHeight + 8

    Item {
        id: shadow
        objectName: "assessmentsTitleShadow"
        visible: !KivoTheme.hideDropShadow
        x: 0
        y: -2
        width: root.width
        height: label.height + 8
        layer.enabled: visible
        layer.smooth: true
        layer.textureSize: Qt.size(Math.max(1, Math.round(width / 4)), Math.max(1, Math.round(height / 4)))
        opacity: 0.22
        Text {
            y: 4
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font: KivoTheme.fonts.headlineLarge
            color: "black"
            text: root.text
            style: Text.Outline
            styleColor: "black"
            Accessible.ignored: true  // the shadow of the title below
        }
    }
    KivoText {
        id: label
        objectName: "assessmentsTitleText"
        width: root.width
        role: "headlineLarge"
        color: KivoTheme.colors.assessments
        horizontalAlignment: Text.AlignHCenter
        text: root.text
        Accessible.role: Accessible.Heading
        Accessible.ignored: KivoAccessible.hidden
        Accessible.name: text
    }
}

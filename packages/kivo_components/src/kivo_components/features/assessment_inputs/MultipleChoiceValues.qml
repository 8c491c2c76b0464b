import QtQuick
import Kivo

// The multiple-choice answer: the assessment's looping clip (when it has a video) above a
// grid of one button per available value; a tap selects the value and reports it.
//
//   MultipleChoiceValues {
//       videoUrl: assessment.assessmentVideo
//       availableAssessmentValues: assessment.availableAssessmentValues   // answerValues
//       selectedValue: "2"                 // optional: shown selected from the start
//       onValueChanged: (value) => ...     // the `value` of the tapped button
//   }
//
// One column without a video, two with one; every cell 80 high. Colours: white buttons with
// an `assessments` border on the selected one, or assessmentInputButtonActivated /
// ...Deactivated backgrounds when the host sets them.
Column {
    id: root
    objectName: "multipleChoiceValues"
    property string videoUrl
    property answerValues availableAssessmentValues
    property string selectedValue
    // The selection shown ("" for none); starts with selectedValue, taken once.
    readonly property string currentValue: choice.currentValue
    readonly property int columns: choice.columns
    readonly property bool hasVideo: videoUrl.length > 0
    signal valueChanged(string value)

    width: parent ? parent.width : 342
    spacing: 16

    MultipleChoiceModel {
        id: choice
        values: root.availableAssessmentValues
        initialValue: root.selectedValue
        videoUrl: root.videoUrl
        gridWidth: root.width
        onAnswerReported: (value) => root.valueChanged(value)
    }

    Item {
        objectName: "multipleChoiceVideoBox"
        visible: root.hasVideo
        anchors.horizontalCenter: parent.horizontalCenter
        width: 250
        height: visible ? 235 : 0
        Loader {
            id: clip
            anchors.fill: parent
            active: root.hasVideo
            sourceComponent: CachedVideoPlayerWidget {}
            Binding { target: clip.item; property: "url"; value: root.videoUrl; when: clip.item !== null }
        }
    }

    Grid {
        id: grid
        objectName: "multipleChoiceGrid"
        width: root.width
        columns: root.columns
        rowSpacing: choice.cellSpacing
        columnSpacing: choice.cellSpacing

        Repeater {
            model: root.availableAssessmentValues.items
            Item {
                id: cell
                required property answerValueView modelData
                required property int index
                readonly property bool selected: index === MultipleChoiceModel.selectedIndex
                readonly property answerChoiceStyle style: KivoAnswers.choiceStyle(selected, KivoTheme.colors)
                objectName: "choice" + index
                width: MultipleChoiceModel.cellWidth
                height: 80

                KivoShadow {
                    anchors.fill: face
                    radius: face.radius
                    shadow: KivoTheme.shadow("#33000000", 0, 0.5, 1.5, 0)
                }
                Rectangle {
                    id: face
                    objectName: "choiceFace" + cell.index
                    anchors.fill: parent
                    radius: 10
                    color: cell.style.background
                    border.width: cell.style.borderWidth
                    border.color: cell.style.border
                    KivoText {
                        objectName: "choiceText" + cell.index
                        anchors.fill: parent
                        anchors.margins: 8
                        role: "bodyLarge"
                        color: cell.style.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: cell.modelData.description
                        Accessible.ignored: true  // said by the radio button
                    }
                    // One of a group for a screen reader: the model's chosen answer is checked.
                    Tappable {
                        anchors.fill: parent
                        radius: 10
                        accessibleRole: Accessible.RadioButton
                        accessibleName: cell.modelData.description
                        checkable: true
                        checked: cell.selected
                        onTapped: MultipleChoiceModel.choose(cell.index)
                    }
                }
            }
        }
    }
}

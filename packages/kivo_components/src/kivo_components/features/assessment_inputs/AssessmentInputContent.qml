import QtQuick
import Kivo

// The answer screen: a question, optional directions, the answer control of the assessment's
// type and a bottom action button.
//
//   AssessmentInputContent {
//       assessment: content.assessment           // the screen model's assessmentRecord
//       question: KivoText { width: parent ? parent.width : 0; ... }  // display element
//       directions: KivoText { ... }             // optional (null: none)
//       selectedValue: ""                        // a stored answer: every control shows it
//       actionText: "Continue"
//       hasAction: true                          // false: no action is offered
//       actionEnabled: answer !== ""
//       status: FormStatus.Initial               // FormStatus.InProgress shows the small
//                                                // spinner instead of the action
// AssessmentInputModel (answer_controls.h) decides which control, when it is made afresh,
// and what the action shows.
//       identity: String(assessment.id)          // a new identity gives a fresh control
//       onValueChanged: (value) => ...           // every answer the control reports, unchanged
//       onPressed: ...                           // the action button was pressed
//   }
//
// Layout by the window height H: a list inset 24 left and right, always scrollable, on
// assessmentsBackground: 8 (32 when H >= 670), question, 8, directions, 24 (36 when
// H >= 670), the control, 96; the action docked at the bottom centre.
Rectangle {
    id: root
    objectName: "assessmentInputContent"
    property assessmentRecord assessment
    property Item question: null
    property Item directions: null
    property string selectedValue
    property string actionText
    property bool hasAction: false
    property bool actionEnabled: true
    property int status: FormStatus.Initial
    property string identity
    readonly property real screenHeight: Window.height > 0 ? Window.height : height
    // The vertical scroll, for the frame's clip under its app bar.
    readonly property Flickable flickable: flick
    signal valueChanged(string value)
    signal pressed()

    AssessmentInputModel {
        id: input
        assessment: root.assessment
        identity: root.identity
        selectedValue: root.selectedValue
        status: root.status
        hasAction: root.hasAction
        onValueReported: (value) => root.valueChanged(value)
    }

    color: KivoTheme.colorOr(KivoTheme.colors.assessmentsBackground, "white")

    Flickable {
        id: flick
        objectName: "assessmentInputList"
        anchors.fill: parent
        contentWidth: width
        // Always scrollable, even when the content is shorter than the screen.
        contentHeight: Math.max(body.height, height + 1)
        boundsBehavior: Flickable.DragAndOvershootBounds
        flickableDirection: Flickable.VerticalFlick
        clip: true

        Column {
            id: body
            x: 24
            width: flick.width - 48

            Item { objectName: "inputTopSpace"; width: 1; height: KivoAnswers.topSpacing(root.screenHeight) }
            Item {
                objectName: "inputQuestion"
                width: body.width
                height: childrenRect.height
                data: root.question ? [root.question] : []
            }
            Item { width: 1; height: 8 }
            Item {
                objectName: "inputDirections"
                width: body.width
                height: childrenRect.height
                visible: root.directions !== null
                data: root.directions ? [root.directions] : []
            }
            Item { objectName: "inputControlSpace"; width: 1; height: KivoAnswers.controlSpacing(root.screenHeight) }
            // The control of the snapshot AssessmentInputModel took; a new snapshot makes a
            // fresh one. At most one of these has a row.
            Repeater {
                model: input.dropDownRows
                DropDownValues {
                    required availableAssessmentValues
                    required initialValue
                    required property AssessmentInputModel answers
                    onValueChanged: (value) => answers.report(value)
                }
            }
            Repeater {
                model: input.videoSliderRows
                VideoSliderValues {
                    required videoUrl
                    required selectedValue
                    required property AssessmentInputModel answers
                    onValueChanged: (value) => answers.report(value)
                }
            }
            Repeater {
                model: input.multipleChoiceRows
                MultipleChoiceValues {
                    required videoUrl
                    required availableAssessmentValues
                    required selectedValue
                    required property AssessmentInputModel answers
                    onValueChanged: (value) => answers.report(value)
                }
            }
            Repeater {
                model: input.discreteSliderRows
                DiscreteSliderValues {
                    required availableAssessmentValues
                    required selectedValue
                    required property AssessmentInputModel answers
                    onValueChanged: (value) => answers.report(value)
                }
            }
            Item { width: 1; height: 96 }
        }
    }

    Item {
        id: action
        objectName: "inputAction"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: input.showButton ? button.width : 50
        height: input.showButton ? button.height : 50

        Item {
            objectName: "inputSpinner"
            anchors.centerIn: parent
            width: 50
            height: 50
            visible: input.showSpinner
            LoadingFadingCircle { anchors.centerIn: parent }
        }
        KivoRaisedButton {
            id: button
            objectName: "inputActionButton"
            anchors.centerIn: parent
            visible: input.showButton
            enabled: root.actionEnabled
            text: root.actionText
            onClicked: root.pressed()
        }
    }
}

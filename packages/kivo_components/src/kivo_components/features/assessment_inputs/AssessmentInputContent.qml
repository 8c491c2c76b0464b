import QtQuick
import Kivo

// The answer screen: a question, optional directions, the answer control of the assessment's
// type and a bottom action button.
//
//   AssessmentInputContent {
//       assessment: state.currentAssessment      // the Assessment record (a map)
//       question: Component { KivoText { ... } } // display element
//       directions: Component { ... }            // optional (null: none)
//       selectedValue: ""                        // shown by MultipleChoiceValues only
//       actionText: "Continue"
//       hasAction: true                          // false: no action is offered
//       actionEnabled: answer !== ""
//       status: FormStatus.Initial               // FormStatus.InProgress shows the small
//                                                // spinner instead of the action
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
    property var assessment: ({})
    property Component question: null
    property Component directions: null
    property string selectedValue
    property string actionText
    property bool hasAction: false
    property bool actionEnabled: true
    property int status: FormStatus.Initial
    property string identity
    readonly property real screenHeight: Window.height > 0 ? Window.height : height
    readonly property string controlName: KivoAnswers.controlFor(assessment ? assessment.assessmentType || "" : "")
    readonly property string actionView: KivoAnswers.actionView(status, hasAction)
    readonly property Item control: controlRepeater.count > 0 && controlRepeater.itemAt(0)
                                    ? controlRepeater.itemAt(0).item : null
    property var _shown: null
    function _hasAssessment(a) { return !!a && a.id !== undefined }
    function _show() {
        if (_shown && _shown.identity === identity && _hasAssessment(_shown.assessment)) return
        _shown = { identity: identity, assessment: assessment, selectedValue: selectedValue }
    }
    Component.onCompleted: _show()
    onIdentityChanged: Qt.callLater(_show)
    // The first assessment arriving for an identity (data that was still loading).
    onAssessmentChanged: if (!_shown || !_hasAssessment(_shown.assessment)) Qt.callLater(_show)
    signal valueChanged(string value)
    signal pressed()

    color: KivoTheme.colors.assessmentsBackground ?? "white"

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
            Loader {
                objectName: "inputQuestion"
                width: body.width
                sourceComponent: root.question
            }
            Item { width: 1; height: 8 }
            Loader {
                objectName: "inputDirections"
                width: body.width
                active: root.directions !== null
                visible: active
                sourceComponent: root.directions
            }
            Item { objectName: "inputControlSpace"; width: 1; height: KivoAnswers.controlSpacing(root.screenHeight) }
            // One delegate per identity: a new identity makes a fresh control. The delegate
            // works on a snapshot of the assessment and the selection taken once the change
            // has settled, so that a control never sees the next question's values in place.
            Repeater {
                id: controlRepeater
                model: root._shown ? [root._shown] : []
                Loader {
                    id: controlLoader
                    required property var modelData
                    readonly property var shownAssessment: modelData.assessment
                    readonly property string shownSelection: modelData.selectedValue
                    objectName: "inputControl"
                    width: body.width
                    sourceComponent: ({
                        DropDownValues: dropDown,
                        VideoSliderValues: videoSlider,
                        MultipleChoiceValues: multipleChoice,
                        DiscreteSliderValues: discreteSlider
                    })[KivoAnswers.controlFor(shownAssessment ? shownAssessment.assessmentType || "" : "")] ?? null

                    Component {
                        id: dropDown
                        DropDownValues {
                            availableAssessmentValues: controlLoader.shownAssessment.availableAssessmentValues || []
                            onValueChanged: (value) => root.valueChanged(value)
                        }
                    }
                    Component {
                        id: videoSlider
                        VideoSliderValues {
                            videoUrl: controlLoader.shownAssessment.assessmentVideo || ""
                            onValueChanged: (value) => root.valueChanged(value)
                        }
                    }
                    Component {
                        id: multipleChoice
                        MultipleChoiceValues {
                            videoUrl: controlLoader.shownAssessment.assessmentVideo || ""
                            availableAssessmentValues: controlLoader.shownAssessment.availableAssessmentValues || []
                            selectedValue: controlLoader.shownSelection
                            onValueChanged: (value) => root.valueChanged(value)
                        }
                    }
                    Component {
                        id: discreteSlider
                        DiscreteSliderValues {
                            availableAssessmentValues: controlLoader.shownAssessment.availableAssessmentValues || []
                            onValueChanged: (value) => root.valueChanged(value)
                        }
                    }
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
        width: root.actionView === "button" ? button.width : 50
        height: root.actionView === "button" ? button.height : 50

        Item {
            objectName: "inputSpinner"
            anchors.centerIn: parent
            width: 50
            height: 50
            visible: root.actionView === "spinner"
            LoadingFadingCircle { anchors.centerIn: parent }
        }
        KivoRaisedButton {
            id: button
            objectName: "inputActionButton"
            anchors.centerIn: parent
            visible: root.actionView === "button"
            enabled: root.actionEnabled
            text: root.actionText
            onClicked: root.pressed()
        }
    }
}

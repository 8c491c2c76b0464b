import QtQuick
import Kivo

// The discrete-slider answer: the picture and description of the value under the handle,
// then a CustomSlider from 1 to the number of values.
//
//   DiscreteSliderValues {
//       availableAssessmentValues: assessment.availableAssessmentValues   // answerValues
//       onValueChanged: (value) => ...     // the `value` of the value released on
//   }
//
// It starts at 1, showing the first picture and description, and reports nothing until the
// handle is released (touching and letting go at 1 answers with the first value). The
// values are taken when the control is created. Without values it says so.
Column {
    id: root
    objectName: "discreteSliderValues"
    property answerValues availableAssessmentValues
    // A stored answer: the handle starts at its value (nothing is reported for it).
    property string selectedValue
    readonly property real currentSliderValue: slider.sliderValue
    readonly property int count: slider.count
    readonly property real screenHeight: Window.height > 0 ? Window.height : 844
    readonly property size imageSize: KivoAnswers.discreteImageSize(screenHeight)
    signal valueChanged(string value)

    width: parent ? parent.width : 342
    spacing: 16

    DiscreteSliderModel {
        id: slider
        values: root.availableAssessmentValues
        initialValue: root.selectedValue
        onAnswerReported: (value) => root.valueChanged(value)
    }

    CachedImage {
        objectName: "discreteSliderImage"
        visible: slider.position >= 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.imageSize.width, root.width)
        height: root.imageSize.height
        imageUrl: slider.imageUrl
    }
    KivoText {
        objectName: "discreteSliderDescription"
        visible: slider.position >= 0
        width: root.width
        role: "bodyLarge"
        color: KivoTheme.colors.kivoBlack
        horizontalAlignment: Text.AlignHCenter
        text: slider.description
    }
    CustomSlider {
        objectName: "discreteSlider"
        visible: slider.count > 0
        width: root.width
        min: 1
        max: Math.max(1, slider.count)
        values: [slider.sliderValue]
        onDragCompleted: (handleIndex, lowerValue, upperValue) => slider.release(upperValue)
    }
    KivoText {
        objectName: "discreteSliderEmpty"
        visible: slider.count === 0
        width: root.width
        role: "bodyLarge"
        color: KivoTheme.colors.kivoGrey
        horizontalAlignment: Text.AlignHCenter
        text: "This question has no answers to choose from."
    }
}

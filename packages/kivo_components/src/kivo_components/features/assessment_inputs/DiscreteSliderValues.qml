import QtQuick
import Kivo

// The discrete-slider answer: the picture and description of the value under the handle,
// then a CustomSlider from 1 to the number of values.
//
//   DiscreteSliderValues {
//       availableAssessmentValues: assessment.availableAssessmentValues   // list of maps
//       onValueChanged: (value) => ...     // the `value` of the value released on
//   }
//
// It starts at 1, showing the first picture and description, and reports nothing until the
// handle is released (touching and letting go at 1 answers with the first value). The
// values are taken when the control is created. Without values it says so.
Column {
    id: root
    objectName: "discreteSliderValues"
    property var availableAssessmentValues: []
    property real currentSliderValue: 1
    property var imageList: []
    property var descriptionList: []
    readonly property int count: _values.length
    readonly property int position: KivoAnswers.discretePosition(currentSliderValue, count)
    readonly property real screenHeight: Window.height > 0 ? Window.height : 844
    readonly property size imageSize: KivoAnswers.discreteImageSize(screenHeight)
    property var _values: []
    signal valueChanged(string value)

    width: parent ? parent.width : 342
    spacing: 16

    Component.onCompleted: {
        const values = root.availableAssessmentValues || []
        const images = [], descriptions = [], kept = []
        for (let i = 0; i < values.length; ++i) {
            kept.push(values[i])
            images.push(values[i].assessmentValueImage || "")
            descriptions.push(values[i].description || "")
        }
        root._values = kept
        root.imageList = images
        root.descriptionList = descriptions
    }

    CachedImage {
        objectName: "discreteSliderImage"
        visible: root.position >= 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.imageSize.width, root.width)
        height: root.imageSize.height
        imageUrl: root.position >= 0 ? root.imageList[root.position] : ""
    }
    KivoText {
        objectName: "discreteSliderDescription"
        visible: root.position >= 0
        width: root.width
        role: "bodyLarge"
        color: KivoTheme.colors.kivoBlack
        horizontalAlignment: Text.AlignHCenter
        text: root.position >= 0 ? root.descriptionList[root.position] : ""
    }
    CustomSlider {
        id: slider
        objectName: "discreteSlider"
        visible: root.count > 0
        width: root.width
        min: 1
        max: Math.max(1, root.count)
        values: [root.currentSliderValue]
        onDragCompleted: (handleIndex, lowerValue, upperValue) => {
            root.currentSliderValue = upperValue
            const answer = KivoAnswers.discreteAnswer(root._values, upperValue)
            if (answer !== undefined) root.valueChanged(answer)
        }
    }
    KivoText {
        objectName: "discreteSliderEmpty"
        visible: root.count === 0
        width: root.width
        role: "bodyLarge"
        color: KivoTheme.colors.kivoGrey
        horizontalAlignment: Text.AlignHCenter
        text: "This question has no answers to choose from."
    }
}

import QtQuick
import Kivo

// The drop-down answer: one expansion panel per available value (identified by its id), at
// most one open; opening a panel selects its value and reports it.
//
//   DropDownValues {
//       availableAssessmentValues: assessment.availableAssessmentValues   // answerValues
//       onValueChanged: (value) => ...     // the `value` of the opened panel
//   }
//
// Closing a panel reports nothing and keeps the selection; opening another one closes the
// first. The selected panel's header does not react to taps, the others do. Panel colours:
// kivoBeige, or assessmentInputDropdownActivated / ...Deactivated when the host sets them.
// Starts with nothing selected and every panel closed.
Item {
    id: root
    objectName: "dropDownValues"
    property answerValues availableAssessmentValues
    // A stored answer, shown selected and open from the start (not reported again).
    property string initialValue
    readonly property string selectedValue: choice.selectedValue
    readonly property alias list: list
    signal valueChanged(string value)

    DropDownModel {
        id: choice
        values: root.availableAssessmentValues
        initialValue: root.initialValue
        onAnswerReported: (value) => root.valueChanged(value)
    }

    width: parent ? parent.width : 342
    implicitHeight: list.height

    property bool _complete: false
    // The panels live as long as this control (a list that is replaced keeps its old panels
    // until then: the list may still be drawing them).
    function _rebuild() {
        const made = []
        const values = root.availableAssessmentValues.items
        for (let i = 0; i < values.length; ++i)
            made.push(panelComponent.createObject(root, { modelData: values[i], index: i }))
        list.panels = made
    }
    Component.onCompleted: { _complete = true; _rebuild(); list.show(choice.selectedIndex) }
    onAvailableAssessmentValuesChanged: if (_complete) _rebuild()

    Component {
        id: panelComponent
        KivoExpansionPanelRadio {
            readonly property bool selected: index === DropDownModel.selectedIndex
            value: modelData.id
            canTapOnHeader: !selected
            accessibleName: modelData.description
            accessibleDescription: selected ? "Selected" : ""
            backgroundColor: KivoAnswers.dropDownBackground(selected, KivoTheme.colors)
            elevation: KivoTheme.hideDropShadow ? 0 : 3
            header: Component {
                Item {
                    id: head
                    property bool isOpen
                    property KivoExpansionPanelRadio panel: null
                    objectName: "dropDownHeader" + (panel ? panel.index : "")
                    height: Math.max(48, label.implicitHeight + 24)
                    KivoText {
                        id: label
                        x: 16
                        width: parent.width - 16
                        anchors.verticalCenter: parent.verticalCenter
                        role: "titleSmall"
                        color: KivoTheme.colors.kivoBlack
                        text: head.panel ? head.panel.modelData.description : ""
                        Accessible.ignored: true  // said by the header's button
                    }
                }
            }
            body: Component {
                // The picture on a white band with rounded bottom corners.
                Item {
                    id: band
                    property KivoExpansionPanelRadio panel: null
                    height: 160 + 16
                    Rectangle {
                        anchors.fill: parent
                        color: "white"
                        radius: 10
                    }
                    Rectangle {
                        width: parent.width
                        height: 10
                        color: "white"
                    }
                    CachedImage {
                        objectName: "dropDownImage" + (band.panel ? band.panel.index : "")
                        anchors.centerIn: parent
                        width: 55
                        height: 160
                        imageUrl: band.panel ? band.panel.modelData.assessmentValueImage || "" : ""
                    }
                }
            }
        }
    }

    KivoExpansionPanelList {
        id: list
        objectName: "dropDownList"
        width: root.width
        animationDuration: 200
        expandedHeaderPadding: 0
        dividerColor: "transparent"
        iconColor: KivoTheme.colors.assessments
        expandIconColor: KivoTheme.colors.successState
        materialGapSize: 8
        onExpansionCallback: (index, isOpen) => choice.panelToggled(index, isOpen)
    }
}

import QtQuick
import Kivo
import Kivo.State

// The answer screen of one assessment: heading, question with the side word, the answer
// control and the action. Without customAction the action confirms the side or submits, and
// a successful submission opens the completion dialog; with customAction(values) the action
// hands the screen's submission values ({id: answer} or {id: {left_value, right_value}}) to
// it instead and nothing is submitted here.
//
// With a video, the information sheet opens 700 ms after the first frame.
Item {
    id: root
    objectName: "assessmentContent"
    property var assessment: ({})
    property var customAction: null

    readonly property var view: contentView.data || ({})
    readonly property string status: view.status || "initial"

    HolderWatch {
        id: input
        holder: "assessmentInputProvider"
        args: [root.assessment]
    }
    HolderWatch {
        id: contentView
        holder: "assessmentContentViewProvider"
        args: [root.assessment]
    }

    function openInformation() {
        KivoNav.push("assessment-info", { assessment: root.assessment })
    }
    function _act() {
        if (root.customAction)
            root.customAction(root.view.mapValues)
        else
            input.invoke("confirmAnswer")
    }

    onStatusChanged: {
        if (status === "success")
            KivoNav.push("assessment-complete", { assessment: root.assessment })
    }

    Timer {
        id: infoTimer
        objectName: "assessmentInfoTimer"
        interval: 700
        onTriggered: root.openInformation()
    }
    Connections {
        id: firstFrame
        target: root.Window.window
        enabled: root.view.hasVideo === true
        function onFrameSwapped() {
            firstFrame.enabled = false
            infoTimer.start()
        }
    }

    KivoScaffold {
        id: scaffold
        anchors.fill: parent
        backgroundColor: KivoTheme.colors.assessmentsLight
        foregroundColor: KivoTheme.colors.assessmentsBackground
        heightTop: 72
        contentTopPadding: 80

        appBar: Component {
            Item {
                height: 35
                CustomBackButton {
                    id: back
                    objectName: "assessmentBack"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                }
                Rectangle {
                    objectName: "assessmentHeadingBox"
                    anchors.left: back.right
                    anchors.right: info.left
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    height: Math.max(35, heading.implicitHeight + 12)
                    radius: KivoTheme.smallRadius
                    color: "white"
                    KivoText {
                        id: heading
                        objectName: "assessmentHeading"
                        anchors.centerIn: parent
                        width: parent.width - 16
                        role: "titleMedium"
                        color: KivoTheme.colors.assessmentLabelMedium ?? KivoTheme.colors.assessments
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: root.view.heading || ""
                    }
                }
                Item {
                    id: info
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 35
                    height: 35
                    RoundedButton {
                        objectName: "assessmentInfoButton"
                        anchors.fill: parent
                        visible: root.view.hasVideo === true
                        icon: "assets/icon_info.svg"
                        iconColor: KivoTheme.colors.iconsColor
                        hideShadow: KivoTheme.hideDropShadow
                        onTapped: root.openInformation()
                    }
                }
            }
        }

        // Built once the texts are there, so that the first control is not replaced at once.
        Loader {
            anchors.fill: parent
            active: root.view.identity !== undefined
            sourceComponent: answersComponent
        }
    }

    Component {
        id: answersComponent
        AssessmentInputContent {
            objectName: "assessmentAnswers"
            assessment: root.assessment
            question: Component {
                Text {
                    objectName: "assessmentQuestion"
                    textFormat: Text.StyledText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font: KivoTheme.fonts.headlineMedium
                    text: AssessmentLayout.questionText(root.view.sideWord || "",
                                                        root.assessment.isBilateral === true,
                                                        root.view.question || "",
                                                        KivoTheme.colors.kivoBlack,
                                                        KivoTheme.colors.assessments)
                }
            }
            directions: Component {
                KivoText {
                    objectName: "assessmentDirections"
                    role: "bodyLarge"
                    color: KivoTheme.colors.kivoGrey
                    horizontalAlignment: Text.AlignHCenter
                    text: root.view.directions || ""
                }
            }
            selectedValue: ""
            actionText: root.view.actionText || ""
            hasAction: true
            actionEnabled: root.view.isValid === true
            status: root.status
            identity: root.view.identity || ""
            onValueChanged: (value) => input.invoke("addAnswer", value)
            onPressed: root._act()
        }
    }
}

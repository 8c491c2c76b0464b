import QtQuick
import Kivo
import Kivo.Assessments

// The answer screen of one assessment: heading, question with the side word, the answer
// control and the action. AssessmentContentModel decides what the action does: confirm the
// side or submit (a successful submission opens the completion dialog), or, with
// hasCustomAction (the relief flow), hand the submission values ({id: answer} or
// {id: {left_value, right_value}}) to customAction instead; nothing is submitted then.
//
// With a video, the information sheet opens 700 ms after the first frame.
Item {
    id: root
    objectName: "assessmentContent"
    // A 64-bit id as decimal text.
    property string assessmentId
    property alias hasCustomAction: content.hasCustomAction
    signal customAction(assessmentAnswers values)

    AssessmentContentModel {
        id: content
        assessmentId: root.assessmentId
        onCustomActionRequested: (values) => root.customAction(values)
    }

    // Frames until the model has seen the first one with the assessment loaded.
    Connections {
        target: root.Window.window
        enabled: content.waitingForFirstFrame
        function onFrameSwapped() { content.firstFrameShown() }
    }

    KivoScaffold {
        id: scaffold
        anchors.fill: parent
        backgroundColor: KivoTheme.colors.assessmentsLight
        foregroundColor: KivoTheme.colorOr(KivoTheme.colors.assessmentsBackground, "white")
        heightTop: 72
        contentTopPadding: 80
        flickable: answers.flickable

        appBarContent: Item {
            width: parent ? parent.width : 0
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
                    elidesByDesign: true
                    Accessible.role: Accessible.Heading
                    anchors.centerIn: parent
                    width: parent.width - 16
                    role: "titleMedium"
                    color: KivoTheme.colorOr(KivoTheme.colors.assessmentLabelMedium, KivoTheme.colors.assessments)
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: content.view.heading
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
                    visible: content.view.hasVideo
                    icon: "assets/icon_info.svg"
                    iconColor: KivoTheme.colors.iconsColor
                    hideShadow: KivoTheme.hideDropShadow
                    accessibleName: "Information"
                    onTapped: content.openInformation()
                }
            }
        }

        AssessmentInputContent {
            id: answers
            objectName: "assessmentAnswers"
            anchors.fill: parent
            assessment: content.assessment
            question: Text {
                objectName: "assessmentQuestion"
                width: parent ? parent.width : 0
                textFormat: Text.StyledText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font: KivoTheme.fonts.headlineMedium
                text: AssessmentLayout.questionText(content.view.sideWord, content.view.isBilateral,
                                                    content.view.question,
                                                    KivoTheme.colors.kivoBlack,
                                                    KivoTheme.colors.assessments)
            }
            directions: KivoText {
                objectName: "assessmentDirections"
                width: parent ? parent.width : 0
                role: "bodyLarge"
                color: KivoTheme.colors.kivoGrey
                horizontalAlignment: Text.AlignHCenter
                text: content.view.directions
            }
            selectedValue: ""
            actionText: content.view.actionText
            hasAction: true
            actionEnabled: content.view.isValid
            status: content.view.status
            identity: content.view.identity
            onValueChanged: (value) => content.addAnswer(value)
            onPressed: content.act()
        }
    }
}

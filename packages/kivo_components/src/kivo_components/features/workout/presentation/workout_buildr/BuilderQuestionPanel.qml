import QtQuick
import Kivo

// One question of the session builder as a panel: its icon, title, chosen answers and
// completed mark in the header; the prompt and the answer buttons in the body. Tappable only
// while the model says the panel is enabled.
KivoExpansionPanelRadio {
    id: panel
    required property SessionBuilderModel model
    required property var question  // a builderQuestionView
    property real contentWidth: 0
    canTapOnHeader: question.enabled
    accessibleName: question.title + (question.answersSelected ? ": " + question.answersSelected : "")
    accessibleDescription: question.enabled ? "" : "Answer the previous question first"
    elevation: KivoTheme.hideDropShadow ? 0 : 2
    header: Component {
        Item {
            property bool isOpen: false
            objectName: panel.question.panelKey
            implicitHeight: Math.max(56, answersText.implicitHeight + 24)
            KivoIcon {
                id: icon
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                asset: panel.question.icon
                color: KivoTheme.colors.iconsColor
            }
            Item {
                id: texts
                anchors.left: icon.right
                anchors.leftMargin: 12
                anchors.right: status.left
                anchors.rightMargin: 8
                height: parent.height
                KivoText {
                    objectName: "questionTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: texts.width * 3 / 5
                    role: "titleLarge"
                    color: KivoTheme.colors.kivoNavy
                    text: panel.question.title
                    Accessible.ignored: true  // said by the header's button
                }
                KivoText {
                    id: answersText
                    objectName: "questionAnswersSelected"
                    anchors.verticalCenter: parent.verticalCenter
                    x: texts.width * 3 / 5
                    width: texts.width * 2 / 5
                    role: "bodyMedium"
                    text: panel.question.answersSelected
                    Accessible.ignored: true  // said by the header's button
                }
            }
            IconStatus {
                id: status
                objectName: "questionCompleted"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                size: 25
                visible: panel.question.completed
                width: visible ? 25 : 0
            }
        }
    }
    body: Component {
        Column {
            x: 16
            width: panel.contentWidth - 32
            spacing: 12
            bottomPadding: 16
            Rectangle {
                width: parent.width
                height: 0.5
                color: KivoTheme.colors.kivoBlack
            }
            KivoText {
                objectName: "questionPrompt"
                width: parent.width
                role: "bodyMedium"
                text: panel.question.prompt
            }
            Flow {
                objectName: "questionAnswers"
                width: parent.width
                spacing: 8
                Repeater {
                    model: panel.question.answers
                    CustomRectableButton {
                        required property var modelData
                        objectName: "answer-" + panel.question.questionId + "-" + modelData.answerId
                        buttonSize: Qt.size(Math.min(modelData.width, panel.contentWidth - 32),
                                            modelData.height)
                        text: modelData.text
                        selected: modelData.selected
                        onTapped: panel.model.toggleAnswer(panel.question.questionId,
                                                          modelData.answerId)
                    }
                }
            }
        }
    }
}

import QtQuick
import Kivo

// The builder's questions: the title, one panel per question (at most one open; a panel
// opens only once the previous question has an answer) with its answer buttons, and the
// "BUILD SESSION" button, enabled once enough answers are chosen. Every rule is the model's
// (SessionBuilderModel); this file lays out and forwards taps.
KivoScaffold {
    id: root
    objectName: "sessionBuilderInput"
    required property SessionBuilderModel model
    readonly property var view: model.view

    backgroundColor: KivoTheme.colors.sessionLight
    foregroundColor: KivoTheme.colors.sessionsBackground
    heightTop: 200
    contentTopPadding: 72
    appBar: Component {
        Item {
            implicitHeight: back.height
            CustomBackButton { id: back; objectName: "sessionBuilderBackButton"; Accessible.name: "Back" }
        }
    }
    floatingActionButton: Component {
        KivoRaisedButton {
            objectName: "buildSessionButton"
            text: "BUILD SESSION"
            backgroundColor: KivoTheme.colors.session
            enabled: root.view.buildEnabled
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: root.model.build()
        }
    }

    Flickable {
        id: scroll
        objectName: "sessionBuilderScroll"
        anchors.fill: parent
        clip: true
        contentHeight: column.height + 120  // clear of the docked button
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds

        Column {
            id: column
            x: 24
            width: scroll.width - 48
            spacing: 0

            KivoText {
                objectName: "sessionBuilderTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                role: "headlineLarge"
                color: KivoTheme.colors.session
                text: "Session Builder"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 32 }

            // One list per key: a new key (after "BUILD SESSION") builds it afresh, all closed.
            Repeater {
                model: [root.view.listKey]
                KivoExpansionPanelList {
                    id: panelList
                    required property string modelData
                    objectName: modelData
                    width: column.width
                    animationDuration: 200
                    iconColor: KivoTheme.colors.iconsColor
                    expandIconColor: KivoTheme.colors.session
                    panels: panelObjects.panels

                    Instantiator {
                        id: panelObjects
                        property var panels: []
                        model: root.view.questions.length
                        onObjectAdded: (index, object) => {
                            const next = panels.slice()
                            next.splice(index, 0, object)
                            panels = next
                        }
                        onObjectRemoved: (index, object) => {
                            const next = panels.slice()
                            next.splice(index, 1)
                            panels = next
                        }
                        delegate: KivoExpansionPanelRadio {
                            id: panel
                            required property int index
                            readonly property var question: root.view.questions[index]
                            value: index
                            canTapOnHeader: question.enabled
                            elevation: KivoTheme.hideDropShadow ? 0 : 2
                            header: Component {
                                Item {
                                    property bool isOpen: false
                                    objectName: panel.question.panelKey
                                    implicitHeight: Math.max(56, answersText.implicitHeight + 24)
                                    Accessible.role: Accessible.Button
                                    Accessible.name: panel.question.title
                                                     + (panel.question.answersSelected ? ": " + panel.question.answersSelected : "")
                                    Accessible.description: panel.question.enabled ? "" : "Answer the previous question first"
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
                                        }
                                        KivoText {
                                            id: answersText
                                            objectName: "questionAnswersSelected"
                                            anchors.verticalCenter: parent.verticalCenter
                                            x: texts.width * 3 / 5
                                            width: texts.width * 2 / 5
                                            role: "bodyMedium"
                                            text: panel.question.answersSelected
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
                                    width: panelList.width - 32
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
                                                buttonSize: Qt.size(Math.min(modelData.width, panelList.width - 32),
                                                                    modelData.height)
                                                text: modelData.text
                                                selected: modelData.selected
                                                onTapped: root.model.toggleAnswer(panel.question.questionId,
                                                                                  modelData.answerId)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

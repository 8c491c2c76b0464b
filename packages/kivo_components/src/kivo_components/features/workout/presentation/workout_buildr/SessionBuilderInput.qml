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
    readonly property sessionBuilderView view: model.view

    backgroundColor: KivoTheme.colors.sessionLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.sessionsBackground, "white")
    heightTop: 200
    contentTopPadding: 72
    flickable: scroll
    appBar: Component {
        Item {
            implicitHeight: back.height
            CustomBackButton { id: back; objectName: "sessionBuilderBackButton" }
        }
    }
    floatingActionButton: Component {
        KivoRaisedButton {
            objectName: "buildSessionButton"
            text: "BUILD SESSION"
            backgroundColor: KivoTheme.colors.session
            enabled: root.view.buildEnabled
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
                Accessible.ignored: KivoAccessible.hidden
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
                    keepsClosedBodies: false
                    iconColor: KivoTheme.colors.iconsColor
                    expandIconColor: KivoTheme.colors.session
                    panels: [
                        BuilderQuestionPanel { model: root.model; question: root.view.questionAt(0); contentWidth: panelList.width; viewport: scroll; value: 0 },
                        BuilderQuestionPanel { model: root.model; question: root.view.questionAt(1); contentWidth: panelList.width; viewport: scroll; value: 1 },
                        BuilderQuestionPanel { model: root.model; question: root.view.questionAt(2); contentWidth: panelList.width; viewport: scroll; value: 2 },
                        BuilderQuestionPanel { model: root.model; question: root.view.questionAt(3); contentWidth: panelList.width; viewport: scroll; value: 3 }
                    ]
                }
            }
        }
    }
}

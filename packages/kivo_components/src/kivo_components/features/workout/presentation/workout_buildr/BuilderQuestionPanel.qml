import QtQuick
import Kivo

// One question of the session builder as a panel: its icon, title, chosen answers and
// completed mark in the header; the prompt and the answer buttons in the body. Tappable only
// while the model says the panel is enabled.
KivoExpansionPanelRadio {
    id: panel
    required property SessionBuilderModel model
    required property builderQuestionView question
    property real contentWidth: 0
    // The Flickable the panels scroll in (null: every answer is made).
    property Flickable viewport: null
    canTapOnHeader: question.enabled
    accessibleName: question.title + (question.answersSelected ? ": " + question.answersSelected : "")
    accessibleDescription: question.enabled ? "" : "Answer the previous question first"
    elevation: KivoTheme.hideDropShadow ? 0 : 2
    header: Component {
        Item {
            property bool isOpen: false
            objectName: panel.question.panelKey
            // Beside each other, three fifths and two fifths, as long as every word fits its
            // side; a title word wider than three fifths (large text) widens the title, and
            // answers that no longer fit beside it go under it.
            implicitHeight: texts.stacked
                            ? titleText.implicitHeight + 4 + answersText.implicitHeight + 24
                            : Math.max(56, answersText.implicitHeight + 24, titleText.implicitHeight + 24)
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
                // The widest word of `text` in `metrics`' font (rounded up: a fraction short
                // of it would wrap the word).
                function widestWord(text, metrics) {
                    // (Read so that a new font measures again: advanceWidth is a call.)
                    if (!metrics.font.family) return 0
                    return text.split(/\s+/).reduce((m, w) => Math.max(m, Math.ceil(metrics.advanceWidth(w))), 0)
                }
                FontMetrics { id: titleMetrics; font: KivoTheme.fonts.titleLarge }
                FontMetrics { id: answersMetrics; font: answersText.font }
                readonly property real titleWord: widestWord(panel.question.title, titleMetrics)
                readonly property real titleWidth: Math.min(width, Math.max(width * 3 / 5, titleWord))
                // A word wider than all the room there is (large text) is drawn smaller
                // rather than broken.
                readonly property font titleFont: {
                    const f = KivoTheme.fonts.titleLarge
                    if (titleWord <= width || width <= 0) return f
                    f.pixelSize = Math.floor(f.pixelSize * width / titleWord)
                    return f
                }
                readonly property bool stacked: panel.question.answersSelected !== ""
                    && width - titleWidth < widestWord(panel.question.answersSelected, answersMetrics)
                KivoText {
                    id: titleText
                    objectName: "questionTitle"
                    y: texts.stacked ? 12 : (texts.height - height) / 2
                    width: texts.titleWidth
                    role: "titleLarge"
                    font: texts.titleFont
                    color: KivoTheme.colors.kivoNavy
                    text: panel.question.title
                    Accessible.ignored: true  // said by the header's button
                }
                KivoText {
                    id: answersText
                    objectName: "questionAnswersSelected"
                    x: texts.stacked ? 0 : texts.titleWidth
                    y: texts.stacked ? titleText.y + titleText.height + 4 : (texts.height - height) / 2
                    width: texts.stacked ? texts.width : texts.width - texts.titleWidth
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
            // The answers wrap in rows of cells of one size (the question's), so only the rows
            // near the builder's viewport are made: a window of them that follows the scroll.
            Item {
                id: answers
                objectName: "questionAnswers"
                width: parent.width
                readonly property int count: panel.question.answers.length
                readonly property real cellWidth: count > 0 ? Math.min(panel.question.answers[0].width, panel.contentWidth - 32) : 0
                readonly property real cellHeight: count > 0 ? panel.question.answers[0].height : 0
                readonly property int columns: cellWidth > 0 ? Math.max(1, Math.floor((width + 8) / (cellWidth + 8))) : 1
                readonly property int rows: Math.ceil(count / columns)
                height: rows > 0 ? rows * (cellHeight + 8) - 8 : 0
                property real windowTop: 0
                property real windowHeight: 0

                // The clipping item between this area and the viewport (the panel's body while it
                // opens and closes), if any.
                property Item clipper: null
                // The part of this area inside the viewport and inside the clipping item, with a
                // quarter of a viewport either side (what a frame of scrolling or of the panel's
                // opening brings in): an opening panel makes its first screenful first and the
                // rest as it grows.
                function place() {
                    const v = panel.viewport
                    if (!v || !v.contentItem) {
                        windowTop = 0
                        windowHeight = height
                        return
                    }
                    if (!clipper) clipper = clipperOf(v)
                    const top = mapToItem(v.contentItem, 0, 0).y
                    const margin = v.height / 4
                    let from = Math.max(0, v.contentY - margin - top)
                    let to = Math.min(height, v.contentY + v.height + margin - top)
                    if (clipper) {
                        const clipTop = clipper.mapToItem(answers, 0, 0).y
                        from = Math.max(from, clipTop - margin)
                        to = Math.min(to, clipTop + clipper.height + margin)
                    }
                    windowTop = Math.min(from, height)
                    windowHeight = Math.max(0, to - windowTop)
                }
                onHeightChanged: place()
                // (Looked up when first placed: the rows are made as soon as the area has a
                // height, before the panel's Component.onCompleted.)
                function clipperOf(v) {
                    for (let p = parent; p && p !== v && p !== v.contentItem; p = p.parent)
                        if (p.clip) return p
                    return null
                }
                Component.onCompleted: place()
                Connections {
                    target: panel.viewport
                    function onContentYChanged() { answers.place() }
                    function onContentHeightChanged() { answers.place() }
                    function onHeightChanged() { answers.place() }
                }
                Connections {
                    target: answers.clipper
                    function onHeightChanged() { answers.place() }
                }

                GridView {
                    y: answers.windowTop
                    width: answers.width + 8
                    height: answers.windowHeight
                    contentY: answers.windowTop
                    interactive: false
                    cacheBuffer: 0
                    reuseItems: true
                    cellWidth: answers.cellWidth + 8
                    cellHeight: answers.cellHeight + 8
                    model: panel.question.answers
                    delegate: CustomRectableButton {
                        required property builderAnswerView modelData
                        objectName: "answer-" + panel.question.questionId + "-" + modelData.answerId
                        buttonSize: Qt.size(Math.min(modelData.width, panel.contentWidth - 32),
                                            modelData.height)
                        text: modelData.text
                        selected: modelData.selected
                        focusKey: objectName
                        onTapped: panel.model.toggleAnswer(panel.question.questionId,
                                                          modelData.answerId)
                    }
                }
            }
        }
    }
}

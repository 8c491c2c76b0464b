import QtQuick
import Kivo

// The list: the header, then one section per body segment (its label in capitals over a
// horizontal row of its exercises), or the empty texts. Each item carries its place in the
// flat sequence of all exercises; a tap reports it (open).
KivoScaffold {
    id: root
    objectName: "prescriptionsContentList"
    // Its sections and whether there are none.
    required property PrescriptionsPageModel prescriptions
    signal open(int index)

    backgroundColor: KivoTheme.colors.prescriptionsLight
    foregroundColor: KivoTheme.colorOr(KivoTheme.colors.prescriptionsBackground, "white")
    // The sheet starts under the header's texts, however many lines large text makes of them.
    heightTop: Math.max(220, contentTopPadding + (scroll.headerItem ? scroll.headerItem.textsHeight + 16 : 0))
    contentTopPadding: 72
    flickable: scroll
    appBar: Component {
        Item {
            implicitHeight: back.height
            CustomBackButton {
                id: back
                objectName: "prescriptionsBackButton"
            }
        }
    }

    // Only the sections near the viewport are made (and their rows only the items near it).
    ListView {
        id: scroll
        objectName: "prescriptionsScroll"
        anchors.fill: parent
        clip: true
        // Scrollable (with the overshoot) even when everything fits.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        spacing: 36
        model: root.prescriptions.isEmpty ? [] : root.prescriptions.sections
        // Sections scrolled out are handed the next data (their rows keep their cards).
        reuseItems: true

        header: Column {
            readonly property real textsHeight: texts.height
            width: scroll.width
            Column {
                id: texts
                objectName: "prescriptionsHeader"
                x: 56
                width: parent.width - 112
                spacing: 8
                ShadowedTitle {
                    objectName: "prescriptionsTitle"
                    // The one word may take the page's width (large text), still centred.
                    x: -32
                    width: parent.width + 64
                    role: "headlineLarge"
                    color: KivoTheme.colors.prescriptions
                    text: "Prescriptions"
                }
                KivoText {
                    objectName: "prescriptionsSubtitle"
                    width: parent.width
                    role: "bodyMedium"
                    horizontalAlignment: Text.AlignHCenter
                    text: "Assessment-driven exercises curated for you. Try each one for a minute, or more!"
                }
            }
            // 36: the first section starts 20 under the sheet's top when the sheet follows the texts.
            Item { width: 1; height: 36 }
        }

        delegate: Column {
            id: section
            required property prescriptionSectionView modelData
            width: scroll.width
            spacing: 12
            KivoText {
                objectName: "prescriptionsSectionLabel"
                x: 24
                role: "labelSmall"
                text: section.modelData.label
            }
            // Room under the cards for the most lines any title of the row wraps to (two
            // fit the 44; large text may need more), so no title is cut at the row's edge.
            FontMetrics { id: titleMetrics; font: KivoTheme.fonts.bodyMedium }
            readonly property int titleLines: titleMetrics.font.family
                                              ? section.modelData.titleLines(titleMetrics.font, 150) : 1
            ListView {
                objectName: "prescriptionsRow"
                width: parent.width
                height: 150 + 12 + Math.max(44, section.titleLines * Math.ceil(titleMetrics.lineSpacing))
                orientation: ListView.Horizontal
                spacing: 8
                leftMargin: 24
                rightMargin: 24
                clip: true
                reuseItems: true
                model: section.modelData.items
                delegate: PrescribedExeciseItem {
                    required property prescriptionItemView modelData
                    inView: x + width > ListView.view.contentX
                            && x < ListView.view.contentX + ListView.view.width
                    title: modelData.title
                    imageUrl: modelData.imageUrl
                    flatIndex: modelData.index
                    onTap: root.open(modelData.index)
                }
            }
        }

        footer: Item {
            width: scroll.width
            height: root.prescriptions.isEmpty ? empty.height + 150 + 24 : 24
            PrescriptionsEmptyList {
                id: empty
                visible: root.prescriptions.isEmpty
                x: 76
                y: 150
                width: parent.width - 152
            }
        }
    }
}

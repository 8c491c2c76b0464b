import QtQuick
import Kivo

// The list: the header, then one section per body segment (its label in capitals over a
// horizontal row of its exercises), or the empty texts. Each item carries its place in the
// flat sequence of all exercises; a tap reports it (open).
KivoScaffold {
    id: root
    objectName: "prescriptionsContentList"
    // PrescriptionSectionView values: {label, items: [{index, title, imageUrl}]}.
    property var sections: []
    property bool isEmpty: true
    signal open(int index)

    backgroundColor: KivoTheme.colors.prescriptionsLight
    foregroundColor: KivoTheme.colors.prescriptionsBackground
    heightTop: 220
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
        model: root.isEmpty ? [] : root.sections

        header: Column {
            width: scroll.width
            Column {
                objectName: "prescriptionsHeader"
                x: 56
                width: parent.width - 112
                spacing: 8
                ShadowedTitle {
                    objectName: "prescriptionsTitle"
                    width: parent.width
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
            Item { width: 1; height: 36 }
        }

        delegate: Column {
            id: section
            required property var modelData
            width: scroll.width
            spacing: 12
            KivoText {
                objectName: "prescriptionsSectionLabel"
                x: 24
                role: "labelSmall"
                text: section.modelData.label
            }
            ListView {
                objectName: "prescriptionsRow"
                width: parent.width
                height: 150 + 12 + 44
                orientation: ListView.Horizontal
                spacing: 8
                leftMargin: 24
                rightMargin: 24
                clip: true
                model: section.modelData.items
                delegate: PrescribedExeciseItem {
                    required property var modelData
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
            height: root.isEmpty ? empty.height + 150 + 24 : 24
            PrescriptionsEmptyList {
                id: empty
                visible: root.isEmpty
                x: 76
                y: 150
                width: parent.width - 152
            }
        }
    }
}

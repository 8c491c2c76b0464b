import QtQuick
import Kivo

// The list of the assessments screen: the frame, the title and counter, then per category
// its name (when it has one) and its entries. A tap counts a started assessment and opens
// the entry's screen (AssessmentsPageModel.open).
KivoScaffold {
    id: root
    objectName: "assessmentsContentList"
    required property AssessmentsPageModel page

    backgroundColor: KivoTheme.colors.assessmentsLight
    foregroundColor: KivoTheme.colors.assessmentsBackground
    heightTop: 220
    contentTopPadding: 72
    appBar: Component {
        Item {
            implicitHeight: back.height
            CustomBackButton { id: back; objectName: "assessmentsBackButton" }
        }
    }

    ListView {
        id: list
        objectName: "assessmentsList"
        anchors.fill: parent
        clip: true
        // Scrollable (with the overshoot) even when the entries fit.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        model: root.page.rows

        header: Column {
            width: list.width
            AssessmentsTitle { width: parent.width }
            AssessmentCounter { width: parent.width; text: root.page.view.counterText }
            Item { width: 1; height: 28 }
        }
        footer: Item { width: list.width; height: 24 }

        delegate: Loader {
            id: row
            required property int index
            required property bool isHeading
            required property string title
            required property string description
            required property string imageUrl
            required property bool isComplete
            objectName: (isHeading ? "assessmentsHeading-" : "assessmentsEntry-") + index
            x: 24
            width: list.width - 48
            sourceComponent: isHeading ? heading : entry

            Component {
                id: heading
                Item {
                    implicitHeight: headingText.implicitHeight + (row.index > 0 ? 16 : 0) + 12
                    KivoText {
                        id: headingText
                        objectName: "assessmentsHeadingText"
                        y: row.index > 0 ? 16 : 0
                        width: parent.width
                        role: "labelMedium"
                        color: KivoTheme.colors.kivoBlack
                        text: row.title
                    }
                }
            }
            Component {
                id: entry
                Item {
                    implicitHeight: card.implicitHeight + 16
                    AssessmentListItemInfo {
                        id: card
                        width: parent.width
                        height: implicitHeight
                        title: row.title
                        description: row.description
                        imageUrl: row.imageUrl
                        isComplete: row.isComplete
                        onTap: root.page.open(row.index)
                    }
                }
            }
        }
    }
}

import QtQuick
import Kivo

// The list of the assessments screen: the frame, the title and counter, then per category
// its name (when it has one) and its entries. A tap counts a started assessment and opens
// the entry's screen. It shows the AssessmentsPageModel of the page around it.
KivoScaffold {
    id: root
    objectName: "assessmentsContentList"

    backgroundColor: KivoTheme.colors.assessmentsLight
    foregroundColor: KivoTheme.colors.assessmentsBackground
    heightTop: 220
    contentTopPadding: 72
    flickable: list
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
        model: AssessmentsPageModel.rows
        // Rows scrolled out are handed the next data instead of being made anew.
        reuseItems: true

        header: Column {
            width: parent ? parent.width : 0
            AssessmentsTitle { width: parent.width }
            AssessmentCounter { width: parent.width; text: AssessmentsPageModel.view.counterText }
            Item { width: 1; height: 28 }
        }
        footer: Item { width: parent ? parent.width : 0; height: 24 }

        // A heading or an entry, made from its own file with the row's data and width (its
        // texts are then laid out once, not again for each value that arrives after it is
        // made); later data (a reused row, a refresh) reaches it through Binding, its tap
        // through AssessmentsPageModel.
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
            width: ListView.view.width - 48
            readonly property string rowFile: isHeading ? "AssessmentsHeading.qml" : "AssessmentsEntry.qml"
            property string madeFrom
            function make() {
                if (madeFrom === rowFile) return
                madeFrom = rowFile
                setSource(rowFile, isHeading ? { width: width, title: title, first: index === 0 }
                                             : { width: width, title: title, description: description,
                                                 imageUrl: imageUrl, isComplete: isComplete })
            }
            Component.onCompleted: make()
            onRowFileChanged: if (madeFrom) make()

            Binding { target: row.item; property: "title"; value: row.title; when: row.item !== null }
            Binding { target: row.item; property: "first"; value: row.index === 0; when: row.item !== null && row.isHeading }
            Binding { target: row.item; property: "description"; value: row.description; when: row.item !== null && !row.isHeading }
            Binding { target: row.item; property: "imageUrl"; value: row.imageUrl; when: row.item !== null && !row.isHeading }
            Binding { target: row.item; property: "isComplete"; value: row.isComplete; when: row.item !== null && !row.isHeading }
            Connections {
                target: row.item
                ignoreUnknownSignals: true
                function onTap() { AssessmentsPageModel.open(row.index) }
            }
        }
    }
}

import QtQuick
import Kivo

// One entry of the assessment list: its card and the space below it.
Item {
    id: root
    property string title
    property string description
    property string imageUrl
    property bool isComplete
    signal tap()
    implicitHeight: card.implicitHeight + 16

    AssessmentListItemInfo {
        id: card
        width: parent.width
        height: implicitHeight
        title: root.title
        description: root.description
        imageUrl: root.imageUrl
        isComplete: root.isComplete
        onTap: root.tap()
    }
}

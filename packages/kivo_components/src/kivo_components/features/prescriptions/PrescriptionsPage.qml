import QtQuick
import Kivo

// Route "prescriptions": the skeleton while the prescriptions load, the error page when they
// fail, the list otherwise. The page stays under the player, which keeps the list (and so the
// player's next and previous steps) alive.
Item {
    id: root
    objectName: "prescriptionsPage"

    PrescriptionsPageModel {
        id: page
    }

    ScreenStates {
        anchors.fill: parent
        display: page.display
        errorName: "prescriptionsPageError"
        contentName: "prescriptionsPageContent"
        loading: PrescriptionsLoadingList {}
        content: PrescriptionsContentList {
            sections: page.sections
            isEmpty: page.isEmpty
            onOpen: (index) => page.open(index)
        }
    }
}

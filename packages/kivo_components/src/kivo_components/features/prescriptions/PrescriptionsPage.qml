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

    PrescriptionsLoadingList {
        anchors.fill: parent
        visible: page.display === AsyncDisplay.Loading
    }
    Loader {
        objectName: "prescriptionsPageError"
        anchors.fill: parent
        active: page.display === AsyncDisplay.Error
        sourceComponent: ErrorScreen {}
    }
    Loader {
        objectName: "prescriptionsPageContent"
        anchors.fill: parent
        active: page.display === AsyncDisplay.Data
        sourceComponent: PrescriptionsContentList {
            prescriptions: page
            onOpen: (index) => page.open(index)
        }
    }
}

import QtQuick
import Kivo

// The starting page needs an id the host did not send.
Rectangle {
    id: root
    objectName: "errorEmptyKeysPage"
    color: "white"

    KivoText {
        objectName: "emptyKeysText"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        role: "bodyLarge"
        text: "apiKey & userId params are required"
        Accessible.role: Accessible.Heading
    }
}

import QtQuick
import Kivo

// One exercise of the list ("Execise" spelt so: the screen's own name): a rounded card with
// its 150 by 150 picture cut to the medium radius (the placeholder for none) that reacts to a
// tap, and 12 below it the title.
Column {
    id: root
    objectName: "prescribedExeciseItem"
    property string title
    property string imageUrl
    // The exercise's place in the flat sequence (for tests and the tour).
    property int flatIndex: -1
    // False while the row has it scrolled out of view: a screen reader skips it then.
    property bool inView: true
    signal tap()
    width: 150
    spacing: 12

    RoundedContainer {
        objectName: "prescribedExeciseCard"
        width: 150
        height: 150
        interactive: true
        accessibleName: root.title
        accessibleShown: root.inView
        onTapped: root.tap()

        CachedImage {
            objectName: "prescribedExeciseImage"
            width: 150
            height: 150
            imageUrl: root.imageUrl
            fit: Image.PreserveAspectCrop
            radius: KivoTheme.mediumRadius
        }
    }
    KivoText {
        objectName: "prescribedExeciseTitle"
        width: parent.width
        role: "bodyMedium"
        horizontalAlignment: Text.AlignHCenter
        text: root.title
        Accessible.ignored: true  // said by the card's button
    }
}

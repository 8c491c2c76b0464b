import QtQuick
import Kivo

// The sessions screen when the backend offers nothing to show.
Item {
    id: root
    objectName: "emptyWorkouts"
    implicitHeight: 110 + label.implicitHeight

    KivoText {
        id: label
        objectName: "emptyWorkoutsText"
        y: 110  // 150 below the title with the space above it
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        role: "titleLarge"
        color: KivoTheme.colors.kivoNavy
        // The typographic apostrophe is the product's own spelling.
        text: "You don’t have any sessions yet!"
        Accessible.role: Accessible.StaticText
        Accessible.ignored: KivoAccessible.hidden
        Accessible.name: text
    }
}

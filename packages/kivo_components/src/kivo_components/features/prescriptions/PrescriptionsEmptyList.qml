import QtQuick
import Kivo

// A user without prescriptions (straight apostrophe and one ellipsis character, as written).
Column {
    id: root
    objectName: "prescriptionsEmptyList"
    spacing: 16

    KivoText {
        objectName: "prescriptionsEmptyTitle"
        width: root.width
        role: "titleLarge"
        color: KivoTheme.colors.kivoNavy
        horizontalAlignment: Text.AlignHCenter
        text: "You won't have any prescriptions\u2026 yet!"
    }
    KivoText {
        objectName: "prescriptionsEmptyText"
        width: root.width
        role: "bodyMedium"
        color: KivoTheme.colors.kivoNavy
        horizontalAlignment: Text.AlignHCenter
        text: "Complete your assessments to get exercises prescribed for you."
    }
}

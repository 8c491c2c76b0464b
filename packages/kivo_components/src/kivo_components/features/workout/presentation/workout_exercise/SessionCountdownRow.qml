import QtQuick
import Kivo

// Back arrow, a 110-wide column with the caption above the countdown, next arrow.
Row {
    id: root
    required property SessionCountdownModel countdown
    property string caption
    property string backName: "sessionBack"
    property string nextName: "sessionNext"
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    spacing: 16

    RoundedButton {
        objectName: root.backName
        anchors.verticalCenter: parent.verticalCenter
        icon: "assets/icon_arrow_back.svg"
        accessibleName: "Back"
        onTapped: root.countdown.back()
    }
    Column {
        width: 110
        anchors.verticalCenter: parent.verticalCenter
        KivoText {
            objectName: "sessionCountdownCaption"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            role: "bodyMedium"
            text: root.caption
        }
        KivoText {
            objectName: "sessionCountdownText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            role: "displayMedium"
            color: KivoTheme.colorOr(KivoTheme.colors.sessionWorkoutCountdown, KivoTheme.colors.session)
            text: root.countdown.timerText
            Accessible.role: Accessible.StaticText
            Accessible.ignored: KivoAccessible.hidden
            Accessible.name: root.caption + " " + text
        }
    }
    RoundedButton {
        objectName: root.nextName
        anchors.verticalCenter: parent.verticalCenter
        icon: "assets/icon_arrow_next.svg"
        accessibleName: "Next"
        onTapped: root.countdown.next()
    }
}

import QtQuick
import Kivo

// The audio settings sheet of a timed exercise: title, explanation, the three kinds of audio
// (each toggles its flag in the sheet's holder at once) and the confirm button. The texts
// come from the model: PrescriptionAudioSettingsContent and AudioSettingsContent differ only
// in its kind.
Column {
    id: root
    objectName: "audioSettingsSheet"
    property int kind: ExerciseKind.Prescription
    signal confirmed()
    width: parent ? parent.width : 300
    spacing: 16

    AudioSettingsSheetModel { id: sheet; kind: root.kind }

    KivoText {
        objectName: "audioSettingsTitle"
        width: parent.width
        role: "headlineMedium"
        color: KivoTheme.colors.kivoNavy
        horizontalAlignment: Text.AlignHCenter
        text: sheet.view.title
        Accessible.role: Accessible.Heading
        Accessible.ignored: KivoAccessible.hidden
        Accessible.name: text
    }
    KivoText {
        objectName: "audioSettingsExplanation"
        width: Math.min(240, parent.width)
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: sheet.view.explanation
    }
    CircleCheckboxListTile {
        objectName: "audioSettingsExerciseName"
        width: parent.width
        color: KivoTheme.colors.kivoNavy
        title: "Exercise Name"
        subtitle: "Exercise name at beginning of set"
        value: sheet.view.audioName
        onChanged: sheet.setAudioName()
    }
    CircleCheckboxListTile {
        objectName: "audioSettingsTimingCues"
        width: parent.width
        color: KivoTheme.colors.kivoNavy
        title: "Timing Cues"
        subtitle: "Countdowns and half-way notifications"
        value: sheet.view.timingCues
        onChanged: sheet.setTimingCues()
    }
    CircleCheckboxListTile {
        objectName: "audioSettingsFormTips"
        width: parent.width
        color: KivoTheme.colors.kivoNavy
        title: "Form Tips"
        subtitle: "Guidance on setting up each exercise "
        value: sheet.view.formTips
        onChanged: sheet.setFormTips()
    }
    KivoRaisedButton {
        objectName: "audioSettingsConfirm"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width)
        text: sheet.view.confirmText
        onClicked: root.confirmed()
    }
}

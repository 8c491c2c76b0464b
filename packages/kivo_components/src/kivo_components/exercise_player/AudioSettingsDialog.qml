import QtQuick
import Kivo

// The audio settings sheet of `player` in the module's modal dialog. The player opens and
// closes it (view.settingsOpen); its close control and the sheet's confirm both close it
// through the player, which resumes with a rebuilt playlist unless the cue list shows.
KivoDialog {
    id: root
    objectName: "audioSettingsDialog"
    required property ExercisePlayerModel player
    visible: player.view.settingsOpen
    closeAction: () => root.player.closeAudioSettings()

    Loader {
        width: parent.width
        sourceComponent: root.player.kind === ExerciseKind.Workout ? workoutSheet : prescriptionSheet
    }
    Component {
        id: prescriptionSheet
        PrescriptionAudioSettingsContent { onConfirmed: root.player.closeAudioSettings() }
    }
    Component {
        id: workoutSheet
        AudioSettingsContent { onConfirmed: root.player.closeAudioSettings() }
    }
}

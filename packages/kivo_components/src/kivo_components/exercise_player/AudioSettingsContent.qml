import QtQuick
import Kivo

// The workout exercise screen's audio settings (audioSettingsControllerProvider).
AudioSettingsSheet {
    objectName: "audioSettingsContent"
    kind: ExerciseKind.Workout
}

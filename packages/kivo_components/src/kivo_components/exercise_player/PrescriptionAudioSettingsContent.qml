import QtQuick
import Kivo

// The prescription player's audio settings (prescriptionAudioSettingsControllerProvider).
AudioSettingsSheet {
    objectName: "prescriptionAudioSettingsContent"
    kind: ExerciseKind.Prescription
}

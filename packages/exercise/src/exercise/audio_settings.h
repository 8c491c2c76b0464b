#pragma once
// Which kinds of audio the user hears during a timed exercise, and the two holders of it:
// one for the prescription player, one for the workout exercise screen. Both live for the
// whole run of the module (kept alive) and start with everything on; nothing is stored.
//
//   state: AudioSettings { audioName, timingCues, formTips }
//   setAudioName() / setTimingCues() / setFormTips(): toggle one flag (the sheet's model
//   calls them)

#include "platform/record.h"
#include "state/container.h"

#include <boost/describe.hpp>

#include <optional>
#include <string>

namespace kivo::exercise {

struct AudioSettings {
    KIVO_RECORD(AudioSettings)
    bool audioName = true;   // speak the exercise name at the start
    bool timingCues = true;  // the half-way and countdown sounds
    bool formTips = true;    // speak the form tip at the start

    struct Changes {
        std::optional<bool> audioName{};
        std::optional<bool> timingCues{};
        std::optional<bool> formTips{};
    };
    AudioSettings copyWith(const Changes& c) const;
    // "AudioSettings(audioName: true, timingCues: true, formTips: true)"
    std::string toString() const;
    bool operator==(const AudioSettings&) const = default;
};
BOOST_DESCRIBE_STRUCT(AudioSettings, (), (audioName, timingCues, formTips))

// The three toggles, shared by both holder classes.
class AudioSettingsToggles : public state::Notifier<AudioSettings> {
public:
    AudioSettings build() { return AudioSettings{}; }
    void setAudioName() { update([](const AudioSettings& s) { return s.copyWith({.audioName = !s.audioName}); }); }
    void setTimingCues() { update([](const AudioSettings& s) { return s.copyWith({.timingCues = !s.timingCues}); }); }
    void setFormTips() { update([](const AudioSettings& s) { return s.copyWith({.formTips = !s.formTips}); }); }
};

// Workout exercise screen and its sheet.
class AudioSettingsController : public AudioSettingsToggles {};
// Prescription player and its sheet.
class PrescriptionAudioSettingsController : public AudioSettingsToggles {};

inline const state::NotifierProvider<AudioSettingsController> audioSettingsControllerProvider{
    "audioSettingsControllerProvider", {.keepAlive = true}};
inline const state::NotifierProvider<PrescriptionAudioSettingsController>
    prescriptionAudioSettingsControllerProvider{"prescriptionAudioSettingsControllerProvider",
                                                {.keepAlive = true}};

}  // namespace kivo::exercise

#include "exercise/audio_settings.h"

namespace kivo::exercise {

AudioSettings AudioSettings::copyWith(const Changes& c) const {
    return AudioSettings{
        .audioName = c.audioName.value_or(audioName),
        .timingCues = c.timingCues.value_or(timingCues),
        .formTips = c.formTips.value_or(formTips),
    };
}

std::string AudioSettings::toString() const { return platform::toText(*this); }

}  // namespace kivo::exercise

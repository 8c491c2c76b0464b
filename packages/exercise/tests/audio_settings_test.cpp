#include "exercise/audio_settings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using kivo::exercise::AudioSettings;
using kivo::exercise::audioSettingsControllerProvider;
using kivo::exercise::prescriptionAudioSettingsControllerProvider;
using kivo::state::Container;

TEST(AudioSettings, ComparesByValueAndPrintsItsFields) {
    const AudioSettings all;
    EXPECT_EQ(all, (AudioSettings{true, true, true}));
    EXPECT_NE(all, all.copyWith({.timingCues = false}));
    EXPECT_EQ(all.copyWith({.formTips = false}), (AudioSettings{true, true, false}));
    EXPECT_EQ(all.toString(), "AudioSettings(audioName: true, timingCues: true, formTips: true)");
}

// Each operation inverts its own flag; the two holders are independent and outlive their
// readers (a dropped holder would come back with everything on).
TEST(AudioSettings, TogglesOneFlagPerOperationInTwoKeptHolders) {
    Container container;
    EXPECT_EQ(container.read(audioSettingsControllerProvider), AudioSettings{});
    EXPECT_EQ(container.read(prescriptionAudioSettingsControllerProvider), AudioSettings{});

    auto& workout = container.read(audioSettingsControllerProvider.notifier());
    workout.setAudioName();
    EXPECT_EQ(container.read(audioSettingsControllerProvider), (AudioSettings{false, true, true}));
    workout.setTimingCues();
    workout.setFormTips();
    workout.setAudioName();
    EXPECT_EQ(container.read(audioSettingsControllerProvider), (AudioSettings{true, false, false}));

    container.read(prescriptionAudioSettingsControllerProvider.notifier()).setFormTips();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(container.read(audioSettingsControllerProvider), (AudioSettings{true, false, false}));
    EXPECT_EQ(container.read(prescriptionAudioSettingsControllerProvider),
              (AudioSettings{true, true, false}));

    Container freshModule;
    EXPECT_EQ(freshModule.read(audioSettingsControllerProvider), AudioSettings{});
}

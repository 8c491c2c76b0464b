// The timed exercise's audio sheets without a window: their texts, the timer's text and the
// toggles reaching each sheet's own holder.
#include "kivo_components/exercise_player/exercise_screens.h"

#include "exercise/audio_settings.h"

#include <gtest/gtest.h>

#include <utility>

using namespace kivo;
using namespace kivo::components;
using exercise::AudioSettings;
using exercise::ExerciseScreenKind;

TEST(ExerciseScreens, EachSheetHasItsOwnTexts) {
    struct Case {
        ExerciseScreenKind kind;
        const char* explanation;
        const char* confirm;
    };
    const Case cases[] = {
        {ExerciseScreenKind::prescription, "Select the types of audio you'd like to hear during each exercise.", "CONFIRM"},
        {ExerciseScreenKind::workout, "Select the types of audio you\u2019d like to hear during each exercise.", "Confirm"},
    };
    for (const auto& c : cases) {
        const auto view = audioSettingsSheetView(c.kind, AudioSettings{true, false, true});
        EXPECT_EQ(view.title, QStringLiteral("Audio Settings"));
        EXPECT_EQ(view.explanation, QString::fromUtf8(c.explanation));
        EXPECT_EQ(view.confirmText, QString::fromUtf8(c.confirm));
        EXPECT_TRUE(view.audioName);
        EXPECT_FALSE(view.timingCues);
        EXPECT_TRUE(view.formTips);
    }
}

TEST(ExerciseScreens, TheTimerShowsMinutesAndTwoDigitSeconds) {
    const std::pair<int, const char*> cases[] = {{0, "0:00"}, {5, "0:05"}, {40, "0:40"}, {75, "1:15"}, {600, "10:00"}};
    for (const auto& [s, text] : cases) EXPECT_EQ(exerciseTimerText(s), QString::fromLatin1(text)) << s;
}

// A toggle reaches the sheet's own holder at once (no confirm needed) and shows at once.
TEST(ExerciseScreens, TheSheetTogglesItsOwnHolder) {
    state::Container container;
    AudioSettingsSheetModel workout;
    workout.setKind(ExerciseKind::Workout);
    workout.setContainer(&container);
    AudioSettingsSheetModel prescription;
    prescription.setContainer(&container);

    workout.setFormTips();
    EXPECT_FALSE(workout.view().formTips);
    EXPECT_EQ(container.read(exercise::audioSettingsControllerProvider), (AudioSettings{true, true, false}));
    EXPECT_EQ(container.read(exercise::prescriptionAudioSettingsControllerProvider), AudioSettings{});
    EXPECT_TRUE(prescription.view().formTips);

    prescription.setTimingCues();
    prescription.setAudioName();
    EXPECT_EQ(prescription.view().confirmText, QStringLiteral("CONFIRM"));
    EXPECT_FALSE(prescription.view().timingCues);
    EXPECT_FALSE(prescription.view().audioName);
    EXPECT_EQ(container.read(exercise::prescriptionAudioSettingsControllerProvider), (AudioSettings{false, false, true}));
}

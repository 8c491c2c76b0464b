#pragma once
// The machinery of a timed exercise, shared by the prescription player and the workout
// exercise screen: the countdown, the audio playlist with the spoken name and form tip, the
// half-way and countdown sounds, and what play, pause, restart, the info button, the audio
// settings sheet and the application lifecycle do to them.
//
// It is plain logic: time comes from an injected Clock, the video is an ExerciseVideo, the
// audio an AudioPlayer (whose backend is QtAudioBackend in the module, a scripted one in
// tests), and the settings are read through a function. ExerciseSession (exercise_session.h)
// wires it to the real players. The screens adapt their records to ExerciseInput.
//
// Operation names follow the screens' own (`_playTimerVideo`, `_addHalwaySound`, ...); they
// are public because the screens' typed operations call them.

#include "exercise/audio_settings.h"

#include "platform/media/audio_player.h"
#include "platform/media/audio_playlist.h"
#include "platform/services/keep_screen_on.h"
#include "platform/services/platform_services.h"
#include "platform/timing/clock.h"
#include "platform/timing/countdown.h"

#include <QUrl>
#include <QtCore/qnamespace.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kivo::exercise {

// Which screen plays the exercise; they differ in the countdown's preset, the order of the
// audio set-up and whether a cue stops the audio first.
enum class ExerciseScreenKind { prescription, workout };
BOOST_DESCRIBE_ENUM(ExerciseScreenKind, prescription, workout)

// The longest exercise the countdown plays: a duration from the wire above a day is played
// as a day, a negative one as 0 (it ends at once, as a missing duration does).
inline constexpr std::int64_t kMaxExerciseSeconds = 24 * 60 * 60;

// D as the machine plays it: the wire's whole seconds held within 0 ... kMaxExerciseSeconds.
constexpr std::int64_t playedSeconds(std::int64_t fromWire) {
    return fromWire < 0 ? 0 : fromWire > kMaxExerciseSeconds ? kMaxExerciseSeconds : fromWire;
}

struct ExerciseInput {
    KIVO_RECORD(ExerciseInput)
    ExerciseScreenKind kind = ExerciseScreenKind::prescription;
    // Whole seconds (D) as received; played as playedSeconds(durationSeconds).
    std::int64_t durationSeconds = 0;
    std::string nameAudioUrl;
    std::string formTipAudioUrl;
    bool operator==(const ExerciseInput&) const = default;
};
BOOST_DESCRIBE_STRUCT(ExerciseInput, (), (kind, durationSeconds, nameAudioUrl, formTipAudioUrl))

// The countdown's preset: D x 1000 ms for the prescription player, (D + 1) x 1000 ms for the
// workout exercise screen.
std::chrono::milliseconds countdownPreset(const ExerciseInput& input);

// The exercise video as the machine drives it (the controller is created, set to loop and
// initialised by the screen).
class ExerciseVideo {
public:
    virtual ~ExerciseVideo() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekToStart() = 0;
};

// The application lifecycle states the machine is told about.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// What the screen draws from the machine.
struct ExerciseView {
    KIVO_RECORD(ExerciseView)
    std::int64_t seconds = 0;  // the countdown's whole seconds
    bool running = false;      // the countdown runs (the play/pause icon)
    bool showCues = false;     // the written cue list instead of the timer and controls
    bool operator==(const ExerciseView&) const = default;
};
BOOST_DESCRIBE_STRUCT(ExerciseView, (), (seconds, running, showCues))

class ExerciseMachine {
public:
    struct Dependencies {
        platform::Clock& clock;
        ExerciseVideo& video;
        platform::AudioPlayer& audio;
        // Reads the screen's settings holder once.
        std::function<AudioSettings()> settings;
        // For the spoken-audio session; may be null.
        platform::PlatformServices* services = nullptr;
        // Held while the countdown runs; may be null.
        std::shared_ptr<platform::KeepScreenOn> keepScreenOn{};
    };
    struct Callbacks {
        // The countdown reached 0 (the screen goes on as it says). May destroy the machine.
        std::function<void()> onEnd{};
        // The whole-second value changed: only the timer text redraws.
        std::function<void(std::int64_t seconds)> onSeconds{};
        // Running state or showCues changed: the screen redraws.
        std::function<void()> onChanged{};
    };

    ExerciseMachine(ExerciseInput input, Dependencies deps, Callbacks callbacks);
    ~ExerciseMachine();
    ExerciseMachine(const ExerciseMachine&) = delete;
    ExerciseMachine& operator=(const ExerciseMachine&) = delete;

    // The video finished initialising: set the audio up and start (once). A video that
    // fails never calls it, so the countdown and the audio never start.
    void videoReady();

    void _initAudio();
    void _setInitialPlaylist();
    void _playTimerVideo(bool restart = false);
    void _stopTimerVideo();
    void _restartExercise();
    // Both spelt so on purpose: the names are the screens' own.
    bool _addHalwaySound();
    bool _addCountDowndSound();

    // The screens' controls. Until the video is ready they start nothing (a video that
    // fails never starts the countdown or the audio); pausing is always allowed.
    //
    // The info/clock button: shows or hides the cue list and starts or stops the countdown
    // alone (the video and the audio are not touched).
    void toggleCues();
    // The audio settings sheet opens (pauses unless the cue list shows) and closes by either
    // of its actions (resumes with a rebuilt playlist unless the cue list shows).
    void openAudioSettings();
    void closeAudioSettings();
    // Play/pause: pauses while the countdown runs, else plays.
    void togglePlay();

    void didChangeAppLifecycleState(AppLifecycleState state);

    ExerciseView view() const;
    const ExerciseInput& input() const { return input_; }
    bool showCues() const { return showCues_; }
    const platform::Countdown& countdown() const { return *_timerController; }
    const platform::AudioPlaylist& playlist() const { return *_playlist; }

    // The audio assets shipped with the module.
    static QUrl halfWaySoundUrl();
    static QUrl countdownSoundUrl();

private:
    void onSecond(std::int64_t seconds);
    void onCountdownEnd();
    // One cue step: (workout: stop the audio), append, then play; false when it failed.
    void cueStep(bool (ExerciseMachine::*add)());
    bool appendCue(const QUrl& source);
    void syncKeepScreenOn();
    void changed();

    ExerciseInput input_;
    Dependencies deps_;
    Callbacks callbacks_;
    std::int64_t duration_ = 0;

public:
    // The screen state's members, under their own names.
    ExerciseVideo& _videoController;
    std::unique_ptr<platform::Countdown> _timerController;
    platform::AudioPlayer& _audioController;
    std::shared_ptr<platform::AudioPlaylist> _playlist;
    const QUrl sourceAudioHalfWay;
    const QUrl sourceAudioCountdown;

private:
    bool showCues_ = false;
    bool started_ = false;
    std::optional<platform::KeepScreenOn::Hold> screenOn_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// How Qt's application states map onto the machine's: the platforms report going to the
// background as Suspended (phones) or Hidden (some window systems).
AppLifecycleState lifecycleStateFromQt(Qt::ApplicationState state);

}  // namespace kivo::exercise

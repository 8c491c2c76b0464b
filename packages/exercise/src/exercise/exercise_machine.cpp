#include "exercise/exercise_machine.h"

#include <algorithm>

namespace kivo::exercise {

namespace {

// Audio failures are never shown: a throwing player call only loses that sound.
template <class F>
bool guarded(F&& f) {
    try {
        return f();
    } catch (...) {
        return false;
    }
}

}  // namespace

std::chrono::milliseconds countdownPreset(const ExerciseInput& input) {
    const std::int64_t d = playedSeconds(input.durationSeconds);
    return std::chrono::milliseconds(
        (input.kind == ExerciseScreenKind::workout ? d + 1 : d) * 1000);
}

QUrl ExerciseMachine::halfWaySoundUrl() {
    return QUrl(QStringLiteral("qrc:/Kivo/assets/audio/audio-half-way.mp3"));
}
QUrl ExerciseMachine::countdownSoundUrl() {
    return QUrl(QStringLiteral("qrc:/Kivo/assets/audio/audio-countdown.mp3"));
}

ExerciseMachine::ExerciseMachine(ExerciseInput input, Dependencies deps, Callbacks callbacks)
    : input_(std::move(input)),
      deps_(std::move(deps)),
      callbacks_(std::move(callbacks)),
      duration_(playedSeconds(input_.durationSeconds)),
      _videoController(deps_.video),
      _audioController(deps_.audio),
      _playlist(std::make_shared<platform::AudioPlaylist>()),
      sourceAudioHalfWay(halfWaySoundUrl()),
      sourceAudioCountdown(countdownSoundUrl()) {
    _timerController = std::make_unique<platform::Countdown>(
        deps_.clock, countdownPreset(input_),
        platform::Countdown::Handlers{
            .onSecond = [this](std::int64_t s) { onSecond(s); },
            .onEnd = [this] { onCountdownEnd(); },
            .onRunningChanged = [this] { syncKeepScreenOn(); },
        });
}

ExerciseMachine::~ExerciseMachine() {
    *alive_ = false;
    _timerController.reset();
    screenOn_.reset();
    guarded([&] {
        _audioController.stop();
        return true;
    });
}

void ExerciseMachine::videoReady() {
    if (started_) return;
    started_ = true;
    // Both screens set the audio up and then play; they differ inside _initAudio.
    _initAudio();
    _playTimerVideo();
}

void ExerciseMachine::_initAudio() {
    if (deps_.services) {
        guarded([&] {
            return deps_.services->configureAudioSession(
                platform::AudioSessionConfiguration::spokenAudio());
        });
    }
    // A failure leaves the exercise silent; the video and the countdown run on.
    guarded([&] {
        if (input_.kind == ExerciseScreenKind::prescription) {
            // Source first, with preloading: the first item loads as soon as it is there.
            _audioController.setSource(_playlist, /*preload=*/true);
            _setInitialPlaylist();
        } else {
            _setInitialPlaylist();
            _audioController.setSource(_playlist, /*preload=*/false);
        }
        return true;
    });
}

void ExerciseMachine::_setInitialPlaylist() {
    _playlist->clear();
    const AudioSettings settings = deps_.settings ? deps_.settings() : AudioSettings{};
    // Appended as given: the player skips an empty or unplayable URL.
    if (settings.audioName) _playlist->append(QUrl(QString::fromStdString(input_.nameAudioUrl)));
    if (settings.formTips) _playlist->append(QUrl(QString::fromStdString(input_.formTipAudioUrl)));
}

void ExerciseMachine::_playTimerVideo(bool restart) {
    auto alive = alive_;
    _timerController->start();
    if (!*alive) return;
    _videoController.play();
    guarded([&] {
        if (restart) _setInitialPlaylist();
        _audioController.play();
        return true;
    });
    changed();
}

void ExerciseMachine::_stopTimerVideo() {
    _timerController->stop();
    _videoController.pause();
    guarded([&] {
        _audioController.stop();
        return true;
    });
    changed();
}

void ExerciseMachine::_restartExercise() {
    if (!started_) return;
    guarded([&] {
        _audioController.stop();
        return true;
    });
    _timerController->reset();
    _videoController.seekToStart();
    guarded([&] { return _audioController.seekToItem(0); });
    _playTimerVideo(/*restart=*/true);
}

bool ExerciseMachine::appendCue(const QUrl& source) {
    // timingCues is read when each cue is due: a change applies from the next cue on.
    const AudioSettings settings = deps_.settings ? deps_.settings() : AudioSettings{};
    if (!settings.timingCues) return true;
    _playlist->append(source);
    return _audioController.seekToItem(_playlist->size() - 1);
}

bool ExerciseMachine::_addHalwaySound() {
    return guarded([&] { return appendCue(sourceAudioHalfWay); });
}

bool ExerciseMachine::_addCountDowndSound() {
    return guarded([&] { return appendCue(sourceAudioCountdown); });
}

void ExerciseMachine::cueStep(bool (ExerciseMachine::*add)()) {
    if (input_.kind == ExerciseScreenKind::workout)
        guarded([&] {
            _audioController.stop();
            return true;
        });
    // A cue that could not be appended or reached is skipped.
    if (!(this->*add)()) return;
    guarded([&] {
        _audioController.play();
        return true;
    });
}

void ExerciseMachine::onSecond(std::int64_t seconds) {
    if (seconds == duration_ / 2) cueStep(&ExerciseMachine::_addHalwaySound);
    if (seconds == 3) cueStep(&ExerciseMachine::_addCountDowndSound);
    if (callbacks_.onSeconds) callbacks_.onSeconds(seconds);
}

void ExerciseMachine::onCountdownEnd() {
    syncKeepScreenOn();
    auto alive = alive_;
    changed();
    if (!*alive) return;
    if (callbacks_.onEnd) {
        auto end = callbacks_.onEnd;  // may destroy this machine
        end();
    }
}

void ExerciseMachine::toggleCues() {
    if (!started_) return;
    showCues_ = !showCues_;
    if (_timerController->isRunning())
        _timerController->stop();
    else
        _timerController->start();
    changed();
}

void ExerciseMachine::openAudioSettings() {
    if (!showCues_) _stopTimerVideo();
}

void ExerciseMachine::closeAudioSettings() {
    if (started_ && !showCues_) _playTimerVideo(/*restart=*/true);
}

void ExerciseMachine::togglePlay() {
    if (!started_) return;
    if (_timerController->isRunning())
        _stopTimerVideo();
    else
        _playTimerVideo();
}

void ExerciseMachine::didChangeAppLifecycleState(AppLifecycleState state) {
    // In the background only the audio stops: the countdown keeps running in real time
    // and the video pauses by itself. Coming back restarts nothing.
    if (state == AppLifecycleState::paused)
        guarded([&] {
            _audioController.stop();
            return true;
        });
}

ExerciseView ExerciseMachine::view() const {
    return ExerciseView{.seconds = _timerController->seconds(),
                        .running = _timerController->isRunning(),
                        .showCues = showCues_};
}

void ExerciseMachine::syncKeepScreenOn() {
    const bool running = _timerController && _timerController->isRunning();
    if (running && !screenOn_ && deps_.keepScreenOn)
        screenOn_.emplace(deps_.keepScreenOn->acquire());
    else if (!running && screenOn_)
        screenOn_.reset();
}

void ExerciseMachine::changed() {
    if (callbacks_.onChanged) callbacks_.onChanged();
}

AppLifecycleState lifecycleStateFromQt(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    return AppLifecycleState::inactive;
}

}  // namespace kivo::exercise

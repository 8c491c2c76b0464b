#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_screens.h"

#include "kivo_components/exercise_player/exercise_screens.h"
#include "kivo_components/features/workout/presentation/workout_exercise/workout_session_controller.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/services/application_state_provider.h"
#include "kivo_components/services/keep_screen_on_provider.h"
#include "kivo_components/services/platform_services_provider.h"

#include <QMetaObject>
#include <QPointer>

namespace kivo::components {

using workout::SessionCall;
using workout::SessionEvent;

namespace {

QString minutesText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Pops `count` pages; when the pages below are gone too (the overview was the first
// screen), the module closes instead of leaving an empty stack.
void closePagesOf(state::Container* c, int count) {
    if (!c) return;
    auto* nav = navigatorOf(*c);
    if (!nav) return;
    if (nav->routeNames().size() <= count) {
        c->read(closeModuleProvider)();
        return;
    }
    for (int i = 0; i < count; ++i) nav->pop();
}

// The spoken-audio session, as the exercise screen sets it up; failures are silent.
void configureSpokenAudio(platform::PlatformServices* services) {
    if (!services) return;
    try {
        services->configureAudioSession(platform::AudioSessionConfiguration::spokenAudio());
    } catch (...) {
    }
}

std::unique_ptr<SessionSound> playSound(state::Container& c, const QUrl& asset) {
    try {
        configureSpokenAudio(c.read(platformServicesProvider));
        const auto make = c.read(workoutSessionSoundsProvider);
        auto sound = make ? make(asset) : nullptr;
        if (sound) sound->play();
        return sound;
    } catch (...) {
        return nullptr;  // the screen goes on silently
    }
}

// Going to the background (the module's application state) stops the screen's sound;
// nothing else happens.
QMetaObject::Connection stopSoundInBackground(state::Container& c, QObject* owner,
                                              std::unique_ptr<SessionSound>& sound) {
    const auto app = c.read(applicationStateProvider);
    if (!app) return {};
    return QObject::connect(app.get(), &platform::ApplicationState::changed, owner,
                            [&sound](Qt::ApplicationState s) {
                                if (platform::ApplicationState::isBackground(s) && sound) sound->stop();
                            });
}

}  // namespace

// ---- SessionExercisesModel ----

SessionExercisesModel::~SessionExercisesModel() { unbind(); }

void SessionExercisesModel::bind() {
    left_ = false;
    try {
        (void)read(workoutSessionControllerProvider);
    } catch (const std::exception&) {
        // No workout, or nothing in it to play: the empty state with its way back.
        awake_.reset();
        WorkoutSessionPageView empty;
        empty.screenKey = view_.screenKey + 1;
        view_ = empty;
        emit viewChanged();
        return;
    }
    watch(workoutSessionControllerProvider, [this](const workout::WorkoutSessionState& s) { show(s); });
}

void SessionExercisesModel::show(const workout::WorkoutSessionState& state) {
    auto next = sessionPageView(state, view_.screenKey + 1);
    // Awake while the session plays; the completion screen lets the screen sleep again.
    if (next.screen == SessionScreen::Complete || next.screen == SessionScreen::Empty) {
        awake_.reset();
    } else if (!awake_) {
        if (auto keep = read(keepScreenOnProvider)) awake_ = keep->acquire();
    }
    view_ = std::move(next);
    emit viewChanged();
}

void SessionExercisesModel::goBack() {
    if (left_ || !isBound()) return;
    left_ = true;
    closePagesOf(container(), 1);
}

// ---- WorkoutSessionScreenModel ----

void WorkoutSessionScreenModel::post(SessionEvent event) {
    const auto queue = [this, event] {
        QMetaObject::invokeMethod(this, [this, event] { apply(event); }, Qt::QueuedConnection);
    };
    // A countdown's end that comes while the session page still slides in waits for it; a
    // tap from a screen that may not act is dropped.
    if (event == SessionEvent::timer) {
        whenMayAct(queue);
    } else if (mayAct()) {
        queue();
    }
}

void WorkoutSessionScreenModel::apply(SessionEvent event) {
    if (!mayAct()) return;
    auto controller = notifier(workoutSessionControllerProvider.notifier());
    if (!controller || !controller->mounted() || !controller->session().started()) return;
    const SessionCall call = workout::sessionCallFor(controller->state(), controller->session(), event);
    if (call == SessionCall::none) return;
    leaveScreen();
    // The new state replaces this screen: nothing of it is used after the move.
    QPointer<state::Container> c = container();
    controller->handle(event);
    if (call == SessionCall::closeSession) closePagesOf(c, 1);
    if (call == SessionCall::closeSessionAndOverview) closePagesOf(c, 2);
}

void WorkoutSessionScreenModel::closePages(int count) {
    if (!mayAct()) return;
    leaveScreen();
    closePagesOf(container(), count);
}

// ---- SessionCountdownModel ----

SessionCountdownModel::~SessionCountdownModel() {
    unbind();
    QObject::disconnect(lifecycle_);
    countdown_.reset();
    sound_.reset();
}

void SessionCountdownModel::setKind(SessionScreen::Value k) {
    if (k == kind_) return;
    kind_ = k;
    emit inputsChanged();
}

void SessionCountdownModel::setSeconds(int s) {
    if (s == seconds_) return;
    seconds_ = s;
    emit inputsChanged();
}

void SessionCountdownModel::setTimerText(std::int64_t seconds) {
    const QString text = minutesText(seconds);
    if (text == timerText_) return;
    timerText_ = text;
    emit timerTextChanged();
}

void SessionCountdownModel::bind() {
    // One countdown per screen: it starts as the screen shows and goes with it.
    if (countdown_) return;
    clock_ = read(clockProvider);
    if (!clock_) return;
    countdown_ = std::make_unique<platform::Countdown>(
        *clock_, std::chrono::milliseconds((static_cast<std::int64_t>(seconds_) + 1) * 1000),
        platform::Countdown::Handlers{
            .onSecond = [this](std::int64_t s) { setTimerText(s); },
            .onEnd = [this] { post(SessionEvent::timer); },
        });
    setTimerText(countdown_->seconds());
    countdown_->start();
    if (kind_ == SessionScreen::Phase) {
        // Each phase screen greets the block, also when it is shown again.
        sound_ = playSound(*container(), kWelcomeSound);
        lifecycle_ = stopSoundInBackground(*container(), this, sound_);
    }
}

void SessionCountdownModel::next() { post(SessionEvent::next); }
void SessionCountdownModel::back() { post(SessionEvent::back); }

// ---- WorkoutExerciseScreenModel ----

void WorkoutExerciseScreenModel::setScreenHeight(qreal h) {
    if (qFuzzyCompare(h, screenHeight_)) return;
    const int before = videoBoxSize();
    screenHeight_ = h;
    if (videoBoxSize() != before) emit screenHeightChanged();
}

void WorkoutExerciseScreenModel::setExercise(const ExerciseScreenView& exercise) {
    if (exercise == exercise_) return;
    exercise_ = exercise;
    givePlayerTheExercise();
    emit inputsChanged();
}

void WorkoutExerciseScreenModel::setVideoFile(const QString& file) {
    if (file == videoFile_) return;
    videoFile_ = file;
    givePlayerTheExercise();
    emit inputsChanged();
}

ExercisePlayerModel* WorkoutExerciseScreenModel::player() const { return player_; }

void WorkoutExerciseScreenModel::setPlayer(ExercisePlayerModel* player) {
    if (player == player_) return;
    if (player_) disconnect(player_, nullptr, this, nullptr);
    player_ = player;
    if (player_) {
        // Queued like every move: the end may come from inside the player's countdown.
        connect(player_, &ExercisePlayerModel::ended, this, &WorkoutExerciseScreenModel::timerEnded);
        givePlayerTheExercise();
    }
    emit inputsChanged();
}

// The player takes its exercise once, when it starts; until then it follows the inputs.
void WorkoutExerciseScreenModel::givePlayerTheExercise() {
    if (!player_) return;
    player_->setKind(ExerciseKind::Workout);
    player_->setDurationSeconds(exercise_.durationSeconds);
    player_->setNameAudioUrl(exercise_.nameAudioUrl);
    player_->setFormTipAudioUrl(exercise_.formTipAudioUrl);
    player_->setVideoUrl(exercise_.videoUrl);
    player_->setVideoFile(videoFile_);
}

void WorkoutExerciseScreenModel::pausePlayer() {
    if (player_) player_->pause();
}

void WorkoutExerciseScreenModel::timerEnded() { post(SessionEvent::timer); }

void WorkoutExerciseScreenModel::forward() {
    if (!mayAct()) return;
    pausePlayer();
    post(SessionEvent::next);
}

void WorkoutExerciseScreenModel::previous() {
    if (!mayAct()) return;
    pausePlayer();
    post(SessionEvent::previous);
}

void WorkoutExerciseScreenModel::back() {
    if (leaveOpen_ || left_) return;
    pausePlayer();
    leaveOpen_ = true;
    emit leaveDialogOpenChanged();
}

void WorkoutExerciseScreenModel::stay() {
    if (!leaveOpen_) return;
    closeLeaveDialog();
    if (player_) player_->resume();
}

void WorkoutExerciseScreenModel::closeLeaveDialog() {
    if (!leaveOpen_) return;
    leaveOpen_ = false;
    emit leaveDialogOpenChanged();
}

void WorkoutExerciseScreenModel::leave() {
    if (left_ || !leaveOpen_) return;
    left_ = true;
    leaveOpen_ = false;
    emit leaveDialogOpenChanged();
    closePages(1);
}

// ---- WorkoutCompleteScreenModel ----

WorkoutCompleteScreenModel::~WorkoutCompleteScreenModel() {
    unbind();
    QObject::disconnect(lifecycle_);
    sound_.reset();
}

void WorkoutCompleteScreenModel::bind() {
    // Once per completion screen.
    if (sound_) return;
    sound_ = playSound(*container(), kCompleteSound);
    lifecycle_ = stopSoundInBackground(*container(), this, sound_);
}

void WorkoutCompleteScreenModel::close() { post(SessionEvent::close); }

}  // namespace kivo::components

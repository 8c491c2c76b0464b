/*
 * Feeds the exercise player and its audio settings sheet with ready-made view data and passes
 * their taps on. ExercisePlayerModel gathers its inputs, builds one session from them in bind(),
 * and from then on folds session and video signals into a single view through refresh(); the timer
 * text travels on its own signal. Commands go to the session's machine and do nothing before
 * bind(). AudioSettingsSheetModel works in a circle: a toggle changes the controller of its kind,
 * and the watch set up in its bind() brings the new settings back as a view.
 */
#include "kivo_components/exercise_player/exercise_screens.h"

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/services/keep_screen_on_provider.h"
#include "kivo_components/services/platform_services_provider.h"

namespace kivo::components {

using exercise::AudioSettings;
using exercise::ExerciseScreenKind;

// The two explanations differ only in the apostrophe, straight for a prescription and typographic
// otherwise, which is easy to miss when editing.
AudioSettingsSheetView audioSettingsSheetView(ExerciseScreenKind kind, const AudioSettings& settings) {
    const bool prescription = kind == ExerciseScreenKind::prescription;
    return AudioSettingsSheetView{
        .title = QStringLiteral("Audio Settings"),
        .explanation = prescription
                           ? QStringLiteral("Select the types of audio you'd like to hear during each exercise.")
                           : QStringLiteral("Select the types of audio you\u2019d like to hear during each exercise."),
        .confirmText = prescription ? QStringLiteral("CONFIRM") : QStringLiteral("Confirm"),
        .audioName = settings.audioName,
        .timingCues = settings.timingCues,
        .formTips = settings.formTips,
    };
}

// Minutes are not split into hours and seconds are padded to two digits: 65 gives "1:05", 3725
// gives "62:05", and a negative value gives "0:00".
QString exerciseTimerText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

namespace {
// AudioSettingsSheetModel::bind() and toggles() choose between the same two providers; all three
// must choose alike, or the player would ignore what the sheet sets.
AudioSettings settingsOf(state::Container& c, ExerciseScreenKind kind) {
    return kind == ExerciseScreenKind::prescription
               ? c.read(exercise::prescriptionAudioSettingsControllerProvider)
               : c.read(exercise::audioSettingsControllerProvider);
}
}  // namespace

// ---- ExercisePlayerModel ----

ExercisePlayerModel::~ExercisePlayerModel() {
    unbind();
    // reset() empties session_ before it deletes the session, so a refresh() triggered during the
    // teardown returns at its first line.
    session_.reset();
}

// This setter and those below only store and announce. bind() copies the values into the session,
// so one set afterwards does not reach it.
void ExercisePlayerModel::setKind(ExerciseKind::Value k) {
    if (k == kind_) return;
    kind_ = k;
    emit inputsChanged();
}
void ExercisePlayerModel::setDurationSeconds(int d) {
    if (d == duration_) return;
    duration_ = d;
    emit inputsChanged();
}
void ExercisePlayerModel::setNameAudioUrl(const QString& u) {
    if (u == nameAudioUrl_) return;
    nameAudioUrl_ = u;
    emit inputsChanged();
}
void ExercisePlayerModel::setFormTipAudioUrl(const QString& u) {
    if (u == formTipAudioUrl_) return;
    formTipAudioUrl_ = u;
    emit inputsChanged();
}
void ExercisePlayerModel::setVideoUrl(const QString& u) {
    if (u == videoUrl_) return;
    videoUrl_ = u;
    emit inputsChanged();
}
void ExercisePlayerModel::setVideoFile(const QString& f) {
    if (f == videoFile_) return;
    videoFile_ = f;
    emit inputsChanged();
}

void ExercisePlayerModel::bind() {
    // One exercise per model: the inputs given at creation stay (as a player's controller does).
    if (session_) return;
    state::Container* c = container();
    const ExerciseScreenKind kind = fromQml(kind_);
    // The callbacks below are stored in the session's options, so they hold guarded pointers and
    // check them instead of relying on the container or this model to be alive.
    QPointer<state::Container> guard(c);
    QPointer<ExercisePlayerModel> self(this);

    exercise::ExerciseSession::Options options;
    options.input = exercise::ExerciseInput{.kind = kind,
                                            .durationSeconds = duration_,
                                            .nameAudioUrl = nameAudioUrl_.toStdString(),
                                            .formTipAudioUrl = formTipAudioUrl_.toStdString()};
    options.videoUrl = QUrl(videoUrl_);
    // Left unset rather than set to an empty name when there is no local file.
    if (!videoFile_.isEmpty()) options.videoFile = videoFile_;
    // Read once per use, never watched: a change applies when the machine next reads it.
    options.settings = [guard, kind] { return guard ? settingsOf(*guard, kind) : AudioSettings{}; };
    options.services = read(platformServicesProvider);
    options.keepScreenOn = read(keepScreenOnProvider);
    options.audioResolver = exercise::cachedAudioResolver(read(fileCacheProvider));
    options.cache = read(fileCacheProvider);
    options.applicationState = read(applicationStateProvider);
    options.videoOptions = videoPlayerOptions(options.applicationState);
    options.onEnd = [self] {
        if (!self) return;
        // Set before refresh() so that view.ended is already true when handlers of ended() run.
        // This needs running() to be false by now, because refresh() clears the flag while the
        // session runs.
        self->ended_ = true;
        self->refresh();
        emit self->ended();
    };
    session_ = std::make_unique<exercise::ExerciseSession>(std::move(options));
    connect(session_.get(), &exercise::ExerciseSession::stateChanged, this, &ExercisePlayerModel::refresh);
    connect(session_.get(), &exercise::ExerciseSession::videoStateChanged, this, &ExercisePlayerModel::refresh);
    connect(&session_->video(), &platform::VideoPlayerController::changed, this, &ExercisePlayerModel::refresh);
    // A late video comes in a controller of its own: the views follow it.
    connect(session_.get(), &exercise::ExerciseSession::videoChanged, this, [this] {
        connect(&session_->video(), &platform::VideoPlayerController::changed, this, &ExercisePlayerModel::refresh);
        // The new controller knows none of the outputs attached so far, so each is handed over
        // again; otherwise they would stay without its picture.
        for (const auto& sink : sinks_)
            if (sink) session_->video().addVideoSink(sink);
        refresh();
    });
    connect(session_.get(), &exercise::ExerciseSession::secondsChanged, this, [this](qint64 s) {
        const QString text = exerciseTimerText(s);
        // Ticks stay out of refresh(), so a passing second does not by itself raise viewChanged().
        // Different values can give the same text, as -1 and 0 do.
        if (text == timerText_) return;
        timerText_ = text;
        emit timerTextChanged();
    });
    // Hands over the outputs that were attached before the session existed; attachVideo() passes
    // later ones on directly.
    for (const auto& sink : sinks_)
        if (sink) session_->video().addVideoSink(sink);
    // Signals raised while the session was being constructed had no listener yet, so the first
    // timer text and view are fetched here.
    timerText_ = exerciseTimerText(session_->seconds());
    emit timerTextChanged();
    refresh();
}

void ExercisePlayerModel::refresh() {
    if (!session_) return;
    // Running again after the end, for example on a restart, takes the ended mark away.
    if (session_->running()) ended_ = false;
    // Starts from a copy because settingsOpen is not derived from the session and has to survive.
    // The comparison below then lets several signals about one change raise viewChanged() once.
    ExercisePlayerView next = view_;
    next.playing = session_->running();
    next.showCues = session_->showCues();
    // Cast by number: both enums must keep the same values in the same order.
    next.videoState = static_cast<ExerciseVideoState::Value>(session_->videoState());
    next.videoAspectRatio = session_->video().aspectRatio();
    next.infoIcon = next.showCues ? QStringLiteral("assets/clock_icon.svg") : QStringLiteral("assets/icon_info.svg");
    next.ended = ended_;
    if (next == view_) return;
    view_ = next;
    emit viewChanged();
}

void ExercisePlayerModel::togglePlay() {
    if (!session_) return;
    // Play on a video that failed tries it again.
    if (session_->videoState() == exercise::ExerciseSession::VideoState::failed) {
        session_->retryVideo();
        return;
    }
    session_->machine().togglePlay();
}

void ExercisePlayerModel::restart() {
    if (session_) session_->machine()._restartExercise();
}

// Unlike togglePlay(), this and resume() ask for a definite state and do not look at the video
// state first.
void ExercisePlayerModel::pause() {
    if (session_) session_->machine()._stopTimerVideo();
}

void ExercisePlayerModel::resume() {
    if (session_) session_->machine()._playTimerVideo();
}

void ExercisePlayerModel::toggleCues() {
    if (session_) session_->machine().toggleCues();
}

void ExercisePlayerModel::openAudioSettings() {
    if (!session_ || view_.settingsOpen) return;
    // Set before the machine is called, so that a refresh() it triggers already carries the open
    // sheet and a repeated call returns above.
    view_.settingsOpen = true;
    session_->machine().openAudioSettings();
    refresh();
    // Needed besides refresh(), which compares against a view_ that already has the flag set and
    // so would not report the sheet opening. If playback changed too, the signal comes twice.
    emit viewChanged();
}

void ExercisePlayerModel::closeAudioSettings() {
    // The close control and the confirm button may both fire: the sheet closes once.
    if (!session_ || !view_.settingsOpen) return;
    view_.settingsOpen = false;
    session_->machine().closeAudioSettings();
    refresh();
    emit viewChanged();
}

void ExercisePlayerModel::attachVideo(QVideoSink* sink) {
    if (!sink) return;
    // A VideoOutput may complete before the model has its session.
    sinks_.emplace_back(sink);
    if (session_) session_->video().addVideoSink(sink);
}

// ---- AudioSettingsSheetModel ----

void AudioSettingsSheetModel::setKind(ExerciseKind::Value k) {
    if (k == kind_) return;
    kind_ = k;
    emit kindChanged();
    // The running watch is tied to the provider of the old kind and its callback holds the old
    // kind, so both have to be set up anew.
    rebind();
}

void AudioSettingsSheetModel::bind() {
    const ExerciseScreenKind kind = fromQml(kind_);
    // Takes the kind by value, so texts and settings in one view belong to the same kind.
    auto show = [this, kind](const AudioSettings& s) {
        const auto next = audioSettingsSheetView(kind, s);
        if (next == view_) return;
        view_ = next;
        emit viewChanged();
    };
    if (kind == ExerciseScreenKind::prescription)
        watch(exercise::prescriptionAudioSettingsControllerProvider, show);
    else
        watch(exercise::audioSettingsControllerProvider, show);
}

// Gives both controllers a common type so that the three setters need no case for the kind. Null
// until the model is bound, which turns a setter into no action. The pointer is fetched for each
// call and not kept, so it follows a change of kind.
exercise::AudioSettingsToggles* AudioSettingsSheetModel::toggles() const {
    if (!isBound()) return nullptr;
    if (kind_ == ExerciseKind::Prescription)
        return &container()->read(exercise::prescriptionAudioSettingsControllerProvider.notifier());
    return &container()->read(exercise::audioSettingsControllerProvider.notifier());
}

// Like the two below, it leaves view_ alone; the sheet changes when the watched provider reports
// the new settings.
void AudioSettingsSheetModel::setAudioName() {
    if (auto* t = toggles()) t->setAudioName();
}
void AudioSettingsSheetModel::setTimingCues() {
    if (auto* t = toggles()) t->setTimingCues();
}
void AudioSettingsSheetModel::setFormTips() {
    if (auto* t = toggles()) t->setFormTips();
}

}  // namespace kivo::components

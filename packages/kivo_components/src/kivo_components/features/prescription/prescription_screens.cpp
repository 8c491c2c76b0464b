#include "kivo_components/features/prescription/prescription_screens.h"

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/exercise_player/exercise_screens.h"

#include "exercise/exercise_machine.h"
#include "kivo_components/features/prescriptions_common/prescriptions_providers.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/services/clock_provider.h"
#include "kivo_components/services/keep_screen_on_provider.h"

#include "platform/services/keep_screen_on.h"
#include "platform/timing/clock.h"
#include "platform/timing/countdown.h"

#include <QTimer>

namespace kivo::components {

using prescriptions::PrescribedExercise;

namespace {
std::optional<std::int64_t> parseIndex(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return state::parseId(text);
}
}  // namespace

PrescriptionScreenView prescriptionScreenView(const PrescribedExercise& e, const QString& videoFile) {
    PrescriptionScreenView v;
    v.name = QString::fromStdString(e.name);
    // Held within a day in 64 bits before it becomes a QML number.
    v.durationSeconds = static_cast<int>(exercise::playedSeconds(e.recommendedDuration));
    v.nameAudioUrl = QString::fromStdString(e.exerciseAudioName);
    v.formTipAudioUrl = QString::fromStdString(e.exerciseAudioCue);
    v.videoUrl = QString::fromStdString(e.exerciseVideo);
    v.videoFile = videoFile;
    for (const auto& cue : e.exerciseCues) v.cues.push_back(QString::fromStdString(cue.label));
    return v;
}

QString previewTimerText(std::int64_t seconds) { return exerciseTimerText(seconds); }

// ---- PrescriptionPageModel ----

void PrescriptionPageModel::bind() {
    const auto id = this->id();
    if (!id) return;
    watch(getPrescribedExerciseProvider(*id), [this](const state::AsyncValue<PrescribedExercise>& v) {
        const auto next = state::asyncDisplay(v);
        if (next == display_) return;
        display_ = next;
        emit displayChanged();
    });
}

// ---- PrescriptionScreenModel ----

PrescriptionScreenModel::~PrescriptionScreenModel() { unbind(); }

void PrescriptionScreenModel::bind() {
    const auto id = this->id();
    videoBound_ = false;
    if (!id) return;
    watch(getPrescribedExerciseProvider(*id), [this](const state::AsyncValue<PrescribedExercise>& v) {
        if (const auto* e = v.dataOrNull(); e && !videoBound_) bindVideo(*e);
    });
}

void PrescriptionScreenModel::bindVideo(const PrescribedExercise& exercise) {
    videoBound_ = true;
    const QString url = QString::fromStdString(exercise.exerciseVideo);
    watch(cachedFileProvider(url), [this, exercise](const state::AsyncValue<std::optional<QString>>& v) {
        // The player is made once: a later lookup (the download done) does not replace it.
        if (display_ == state::AsyncDisplay::Data) return;
        const auto display = state::asyncDisplay(v);
        if (display == state::AsyncDisplay::Data) {
            const auto& file = *v.dataOrNull();
            view_ = prescriptionScreenView(exercise, file ? *file : QString());
        }
        if (display == display_) return;
        display_ = display;
        emit displayChanged();
    });
}

// ---- PrescriptionContentModel ----

PrescriptionContentModel::~PrescriptionContentModel() { unbind(); }

void PrescriptionContentModel::setIndex(const QString& index) {
    if (index == index_) return;
    index_ = index;
    emit inputsChanged();
    rebind();
}

void PrescriptionContentModel::setHasCustomAction(bool has) {
    if (has == hasCustomAction_) return;
    hasCustomAction_ = has;
    emit inputsChanged();
}

void PrescriptionContentModel::setExercise(ExercisePlayerModel* exercise) {
    if (exercise == exercise_) return;
    if (exercise_) disconnect(exercise_, nullptr, this, nullptr);
    exercise_ = exercise;
    if (exercise_) {
        connect(exercise_, &ExercisePlayerModel::viewChanged, this, &PrescriptionContentModel::exerciseChanged);
        // From the event loop: going on may take this screen away. An end that comes while
        // the page still slides in goes on once it has entered.
        connect(
            exercise_, &ExercisePlayerModel::ended, this, [this] { whenMayAct([this] { stepToNext(); }); },
            Qt::QueuedConnection);
        exerciseChanged();
    }
    emit inputsChanged();
}

void PrescriptionContentModel::bind() {
    flatIndex_ = parseIndex(index_);
    if (!id()) return;
    const PrescriptionKey key{*id(), flatIndex_};
    // Read once, when the screen is built.
    const auto previous = previousTarget(read(previousPrescriptionProvider(key)));
    if (previous != previous_) {
        previous_ = previous;
        emit stepsChanged();
    }
    watch(nextPrescriptionProvider(key), [this](const prescriptions::NextPrescription& next) {
        next_ = next;
        prefetchNext();
    });
}

void PrescriptionContentModel::exerciseChanged() {
    const bool playing = exercise_ && exercise_->view().videoState == ExerciseVideoState::Ready;
    if (playing == videoPlaying_) return;
    videoPlaying_ = playing;
    prefetchNext();
}

void PrescriptionContentModel::tapPrevious() {
    if (exercise_) exercise_->restart();
}

void PrescriptionContentModel::doubleTapPrevious() {
    if (!previous_ || !isBound()) return;
    if (auto* nav = navigatorOf(*container()))
        nav->replace(prescriptionRoute(previous_->index, previous_->prescribedExerciseId));
}

void PrescriptionContentModel::tapNext() {
    if (exercise_) exercise_->pause();
    stepToNext();
}

void PrescriptionContentModel::stepToNext() {
    const PrescriptionNextStep step = prescriptionNextStep(hasCustomAction_, next_);
    switch (step.kind) {
    case NextStepKind::nothing: return;
    case NextStepKind::customAction: emit customActionRequested(); return;
    case NextStepKind::preview: break;
    }
    // One preview at a time: the preview covers this page.
    if (!mayAct()) return;
    auto* nav = navigatorOf(*container());
    if (!nav) return;
    nav->push(prescriptionPreviewRoute(step.index, *step.exercise));
}

void PrescriptionContentModel::prefetchNext() {
    if (prefetched_ || !videoPlaying_ || !next_.nextPrescribedExercise || !isBound()) return;
    prefetched_ = true;
    auto cache = read(fileCacheProvider);
    const std::string& next = next_.nextPrescribedExercise->exerciseVideo;
    const auto url = parseMediaUrl(QString::fromStdString(next));
    if (!cache || !url) return;
    connect(cache.get(), &platform::FileCache::downloaded, this, [this, target = *url](const QUrl& done) {
        if (done == target) setNextVideoCached();
    });
    prefetchVideo(*cache, next);
    try {
        if (cache->lookupNow(*url)) setNextVideoCached();
    } catch (const platform::FileCacheError&) {
    }
}

void PrescriptionContentModel::setNextVideoCached() {
    if (nextVideoCached_) return;
    nextVideoCached_ = true;
    emit nextVideoCachedChanged();
}

// ---- PrescriptionPreviewModel ----

struct PrescriptionPreviewModel::ScreenOn {
    std::shared_ptr<platform::KeepScreenOn> keep;
    platform::KeepScreenOn::Hold hold;
};

PrescriptionPreviewModel::PrescriptionPreviewModel(QObject* parent) : IdScreenModel(parent) {
    view_.timerText = previewTimerText(kPreviewMs / 1000);
}

PrescriptionPreviewModel::~PrescriptionPreviewModel() {
    unbind();
    countdown_.reset();
    screenOn_.reset();
}

void PrescriptionPreviewModel::setIndex(const QString& index) {
    if (index == index_) return;
    index_ = index;
    emit inputsChanged();
}

void PrescriptionPreviewModel::setName(const QString& name) {
    if (name == view_.name) return;
    view_.name = name;
    emit inputsChanged();
    emit viewChanged();
}

void PrescriptionPreviewModel::setVideoUrl(const QString& url) {
    if (url == view_.videoUrl) return;
    view_.videoUrl = url;
    emit inputsChanged();
    emit viewChanged();
}

void PrescriptionPreviewModel::bind() {
    const auto id = this->id();
    if (!id) return;
    // The page that follows finds its exercise loaded.
    watch(getPrescribedExerciseProvider(*id), [](const state::AsyncValue<PrescribedExercise>&) {});
    if (countdown_ || left_) return;
    clock_ = read(clockProvider);
    if (!clock_) return;
    countdown_ = std::make_unique<platform::Countdown>(
        *clock_, std::chrono::milliseconds(kPreviewMs),
        platform::Countdown::Handlers{
            .onSecond = [this](std::int64_t s) { setSeconds(s); },
            // From the event loop: going on takes this dialog away.
            .onEnd = [this] { QTimer::singleShot(0, this, [this] { leave(true); }); },
            .onRunningChanged = {}});
    if (auto keep = read(keepScreenOnProvider)) {
        screenOn_ = std::make_unique<ScreenOn>();
        screenOn_->keep = keep;
        screenOn_->hold = keep->acquire();
    }
    countdown_->start();
}

void PrescriptionPreviewModel::setSeconds(std::int64_t seconds) {
    // Whole seconds rounded down, like every countdown: 0:05 only until the first refresh,
    // 0:04 from 1 ms on, 0:00 at the end.
    const QString text = previewTimerText(seconds);
    if (text == view_.timerText) return;
    view_.timerText = text;
    emit viewChanged();
}

void PrescriptionPreviewModel::back() { leave(false); }

void PrescriptionPreviewModel::next() { leave(true); }

void PrescriptionPreviewModel::leave(bool toNext) {
    if (left_) return;
    left_ = true;
    if (countdown_) countdown_->stop();
    screenOn_.reset();
    const auto id = this->id();
    const auto index = parseIndex(index_);
    state::Container* c = container();
    platform::Navigator* nav = c ? navigatorOf(*c) : nullptr;
    if (!nav) return;
    // Nothing of this object is used after the pop: the dialog may go with it.
    nav->pop();
    if (toNext && id && index) nav->replace(prescriptionRoute(*index, *id));
}

}  // namespace kivo::components

#include "exercise/exercise_session.h"

#include "platform/cache/file_cache.h"

namespace kivo::exercise {

// Drives whichever controller the session has at the moment.
class ExerciseSession::Video final : public ExerciseVideo {
public:
    explicit Video(ExerciseSession& s) : s_(s) {}
    void play() override { s_.video_->play(); }
    void pause() override { s_.video_->pause(); }
    void seekToStart() override { s_.video_->seek(0); }

private:
    ExerciseSession& s_;
};

// Holds only the initialisation's outcome, not the controller: a session that goes while
// the video loads takes its controller with it, and this frame ends with false.
QCoro::Task<> awaitExerciseVideo(QPointer<ExerciseSession> session, QCoro::Task<bool> init, int attempt) {
    const bool ok = co_await std::move(init);
    if (session) session->onVideoInitialised(attempt, ok);
}

// The cache's download of the URL (the running one joined): it ends when the file is whole,
// or when it fails (30 s without a byte, an error, a body that is no media).
QCoro::Task<> awaitExerciseDownload(QPointer<ExerciseSession> session, std::shared_ptr<platform::FileCache> cache,
                                    QUrl url, int round) {
    std::optional<QString> file;
    try {
        auto download = cache->download(url);
        file = co_await std::move(download);
    } catch (...) {
        file.reset();
    }
    if (session) session->onDownloaded(round, file);
}

ExerciseSession::ExerciseSession(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    if (!options_.videoOptions.applicationState) options_.videoOptions.applicationState = options_.applicationState;
    videoPort_ = std::make_unique<Video>(*this);
    // The video controller first, looping, initialising.
    if (options_.videoFile && !options_.videoFile->isEmpty())
        useController(platform::VideoPlayerController::forFile(*options_.videoFile, options_.videoOptions));
    else
        useController(platform::VideoPlayerController::forNetwork(options_.videoUrl, options_.videoOptions));

    auto backend = std::make_unique<platform::QtAudioBackend>();
    audioBackend_ = backend.get();
    if (options_.audioResolver) backend->setResolver(options_.audioResolver);
    audio_ = std::make_unique<platform::AudioPlayer>(std::move(backend));

    // The countdown comes with the machine.
    machine_ = std::make_unique<ExerciseMachine>(
        options_.input,
        ExerciseMachine::Dependencies{.clock = options_.clock ? *options_.clock : clock_,
                                      .video = *videoPort_,
                                      .audio = *audio_,
                                      .settings = options_.settings,
                                      .services = options_.services,
                                      .keepScreenOn = options_.keepScreenOn},
        ExerciseMachine::Callbacks{
            .onEnd =
                [this] {
                    auto end = options_.onEnd;  // may destroy this session
                    if (end) end();
                },
            .onSeconds = [this](std::int64_t s) { emit secondsChanged(s); },
            .onChanged = [this] { emit stateChanged(); },
        });

    if (options_.applicationState)
        connect(options_.applicationState.get(), &platform::ApplicationState::changed, this,
                [this](Qt::ApplicationState s) { machine_->didChangeAppLifecycleState(lifecycleStateFromQt(s)); });

    awaitExerciseVideo(QPointer<ExerciseSession>(this), video_->initialize(), attempts_);
    if (!fromFile_) waitForDownload();
}

ExerciseSession::~ExerciseSession() {
    if (options_.applicationState) disconnect(options_.applicationState.get(), nullptr, this, nullptr);
    machine_.reset();  // the countdown, and the screen's keep-on request
    videoPort_.reset();
    video_.reset();
    audio_.reset();
}

void ExerciseSession::useController(std::shared_ptr<platform::VideoPlayerController> controller) {
    const bool replacing = video_ != nullptr;
    video_ = std::move(controller);
    video_->setLooping(true);
    fromFile_ = video_->isLocalFile();
    ++attempts_;
    if (replacing) emit videoChanged();
}

void ExerciseSession::startVideo(std::optional<QString> file) {
    if (file && !file->isEmpty())
        useController(platform::VideoPlayerController::forFile(*file, options_.videoOptions));
    else
        useController(platform::VideoPlayerController::forNetwork(options_.videoUrl, options_.videoOptions));
    awaitExerciseVideo(QPointer<ExerciseSession>(this), video_->initialize(), attempts_);
    if (!fromFile_) waitForDownload();
}

void ExerciseSession::waitForDownload() {
    const QString scheme = options_.videoUrl.scheme().toLower();
    if (downloading_ || !options_.cache || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    downloading_ = true;
    awaitExerciseDownload(QPointer<ExerciseSession>(this), options_.cache, options_.videoUrl, round_);
}

void ExerciseSession::setVideoState(VideoState state) {
    if (state == videoState_) return;
    videoState_ = state;
    emit videoStateChanged();
}

void ExerciseSession::onVideoInitialised(int attempt, bool ok) {
    if (attempt != attempts_ || videoState_ == VideoState::ready) return;  // a replaced controller
    if (ok) {
        setVideoState(VideoState::ready);
        machine_->videoReady();
        return;
    }
    if (fromFile_ && options_.cache && !refetched_) {
        // The cached file does not play: forget it and fetch it again, once a round.
        options_.cache->drop(options_.videoUrl);
        fromFile_ = false;
        refetched_ = true;
        waitForDownload();
    }
    // While the download makes progress the exercise keeps loading.
    if (!downloading_) setVideoState(VideoState::failed);
}

void ExerciseSession::onDownloaded(int round, std::optional<QString> file) {
    if (round != round_) return;
    downloading_ = false;
    if (videoState_ == VideoState::ready) return;
    if (file) {
        // Whole on disk: play it, whatever the stream is doing.
        startVideo(file);
        return;
    }
    // The stream may still make it; once it has failed too, the video has.
    if (video_->status() == platform::VideoPlayerController::Status::Failed) setVideoState(VideoState::failed);
}

void ExerciseSession::retryVideo() {
    if (videoState_ != VideoState::failed) return;
    ++round_;
    downloading_ = false;
    refetched_ = false;
    setVideoState(VideoState::loading);
    std::optional<QString> file;
    if (options_.cache) {
        try {
            file = options_.cache->lookupNow(options_.videoUrl);
        } catch (...) {
            file.reset();
        }
    }
    startVideo(file);
}

namespace {

QCoro::Task<std::optional<QUrl>> resolveThroughCache(std::shared_ptr<platform::FileCache> cache,
                                                     QUrl url) {
    if (!cache) co_return std::nullopt;
    try {
        if (auto hit = cache->lookupNow(url)) {
            const QUrl local = QUrl::fromLocalFile(*hit);
            co_return local;
        }
    } catch (...) {
    }
    std::optional<QString> path;
    try {
        auto download = cache->download(url);
        path = co_await std::move(download);
    } catch (...) {
        path.reset();
    }
    if (!path) co_return std::nullopt;
    const QUrl local = QUrl::fromLocalFile(*path);
    co_return local;
}

}  // namespace

platform::QtAudioBackend::Resolver cachedAudioResolver(std::shared_ptr<platform::FileCache> cache) {
    return [cache](QUrl url) { return resolveThroughCache(cache, std::move(url)); };
}

}  // namespace kivo::exercise

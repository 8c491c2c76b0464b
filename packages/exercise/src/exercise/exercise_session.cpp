#include "exercise/exercise_session.h"

#include "platform/cache/file_cache.h"

#include <QGuiApplication>

namespace kivo::exercise {

class ExerciseSession::Video final : public ExerciseVideo {
public:
    explicit Video(platform::VideoPlayerController& c) : c_(c) {}
    void play() override { c_.play(); }
    void pause() override { c_.pause(); }
    void seekToStart() override { c_.seek(0); }

private:
    platform::VideoPlayerController& c_;
};

// Holds only the initialisation's outcome, not the controller: a session that goes while
// the video loads takes its controller with it, and this frame ends with false.
QCoro::Task<> awaitExerciseVideo(QPointer<ExerciseSession> session, QCoro::Task<bool> init) {
    const bool ok = co_await std::move(init);
    if (session) session->onVideoInitialised(ok);
}

ExerciseSession::ExerciseSession(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    // The video controller first, looping, initialising.
    video_ = options_.videoFile && !options_.videoFile->isEmpty()
                 ? platform::VideoPlayerController::forFile(*options_.videoFile, options_.videoOptions)
                 : platform::VideoPlayerController::forNetwork(options_.videoUrl, options_.videoOptions);
    video_->setLooping(true);
    videoPort_ = std::make_unique<Video>(*video_);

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

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            machine_->didChangeAppLifecycleState(lifecycleStateFromQt(s));
        });

    awaitExerciseVideo(QPointer<ExerciseSession>(this), video_->initialize());
}

ExerciseSession::~ExerciseSession() {
    if (auto* app = QCoreApplication::instance()) disconnect(app, nullptr, this, nullptr);
    machine_.reset();  // the countdown, and the screen's keep-on request
    videoPort_.reset();
    video_.reset();
    audio_.reset();
}

void ExerciseSession::onVideoInitialised(bool ok) {
    videoState_ = ok ? VideoState::ready : VideoState::failed;
    emit videoStateChanged();
    if (ok) machine_->videoReady();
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

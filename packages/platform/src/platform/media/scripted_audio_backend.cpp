#include "platform/media/scripted_audio_backend.h"

namespace kivo::platform {

ScriptedAudioBackend::ScriptedAudioBackend(Clock& clock)
    : clock_(clock), playback_(clock, [this] {
          record(Entry::Kind::ended);
          if (sink_) sink_(id_, Event::ended, {});
      }) {
    answerAlarm_ = clock_.createAlarm([this] { answer(); });
}

void ScriptedAudioBackend::record(Entry::Kind kind) {
    log_.push_back(Entry{kind, current_, clock_.now()});
    if (observer_) observer_(log_.back());
}

std::uint64_t ScriptedAudioBackend::load(const QUrl& url) {
    current_ = url;
    loaded_ = false;
    ++id_;
    auto it = durations_.find(url);
    playback_.setItem(it != durations_.end() ? it->second : defaultDuration_);
    record(Entry::Kind::load);
    answerAlarm_->setAt(clock_.now());
    return id_;
}

void ScriptedAudioBackend::answer() {
    const bool fails = failing_.count(current_) > 0;
    record(fails ? Entry::Kind::failed : Entry::Kind::loaded);
    loaded_ = !fails;
    if (sink_) sink_(id_, fails ? Event::failed : Event::loaded, fails ? QStringLiteral("cannot load") : QString());
}

void ScriptedAudioBackend::unload() {
    answerAlarm_->cancel();
    ++id_;
    loaded_ = false;
    playback_.setItem(0);
    if (!current_.isEmpty()) record(Entry::Kind::unload);
    current_ = QUrl();
}

void ScriptedAudioBackend::play() {
    if (!loaded_ || playback_.isPlaying()) return;
    record(Entry::Kind::play);
    playback_.play();
}

void ScriptedAudioBackend::pause() {
    if (!playback_.isPlaying()) return;
    record(Entry::Kind::pause);
    playback_.pause();
}

std::vector<QUrl> ScriptedAudioBackend::started() const {
    std::vector<QUrl> out;
    // A play right after a load (nothing played of the item yet) is a start.
    bool fresh = false;
    for (const auto& e : log_) {
        if (e.kind == Entry::Kind::load) fresh = true;
        if (e.kind == Entry::Kind::play && fresh) {
            out.push_back(e.url);
            fresh = false;
        }
    }
    return out;
}

std::vector<QUrl> ScriptedAudioBackend::finished() const {
    std::vector<QUrl> out;
    for (const auto& e : log_)
        if (e.kind == Entry::Kind::ended) out.push_back(e.url);
    return out;
}

}  // namespace kivo::platform

#pragma once
// What the session's short screens need from the platform, as a holder that tests replace:
// the player of the welcome and completion sounds. Their countdowns run on the module's
// clock (clockProvider).

#include "state/container.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace kivo::components {

// One short sound of a screen. Failures are silent: the screen goes on without it.
class SessionSound {
public:
    virtual ~SessionSound() = default;
    virtual void play() = 0;
    // Pauses it (the application went to the background).
    virtual void stop() = 0;
};

using SessionSoundFactory = std::function<std::unique_ptr<SessionSound>(const QUrl& asset)>;

// The platform's audio player over one asset.
std::unique_ptr<SessionSound> makeSessionSound(const QUrl& asset);

inline const QUrl kWelcomeSound{QStringLiteral("qrc:/Kivo/assets/audio/audio-welcome.mp3")};
inline const QUrl kCompleteSound{QStringLiteral("qrc:/Kivo/assets/audio/audio-complete.mp3")};

inline const state::Provider<SessionSoundFactory> workoutSessionSoundsProvider{
    "workoutSessionSoundsProvider", [](state::Ref&) { return SessionSoundFactory(makeSessionSound); },
    {.keepAlive = true}};

}  // namespace kivo::components

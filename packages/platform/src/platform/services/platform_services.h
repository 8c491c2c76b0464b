#pragma once
// What the module asks of the platform it runs on: portrait orientation, a transparent status
// bar, closing the module's screen, keeping the screen on during a timed exercise, and the
// shared audio session for spoken audio. The host decides what closing means.

#include <QPointer>
#include <QWindow>

#include <functional>

namespace kivo::platform {

// The shared audio session as the exercise players want it: spoken audio that keeps
// playing as the primary sound. Each field names the platform setting it maps to; a
// platform without such a session ignores it.
struct AudioSessionConfiguration {
    enum class Category { playback };
    enum class Mode { spokenAudio };
    enum class ContentType { speech };
    enum class Usage { media };
    enum class FocusGain { gain };  // the plain, not transient, focus request
    Category category = Category::playback;
    Mode mode = Mode::spokenAudio;
    ContentType contentType = ContentType::speech;
    Usage usage = Usage::media;
    FocusGain focusGain = FocusGain::gain;
    bool pauseWhenDucked = true;

    static AudioSessionConfiguration spokenAudio() { return {}; }
    bool operator==(const AudioSessionConfiguration&) const = default;
};

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    virtual void lockPortraitUp() = 0;
    virtual void setStatusBarTransparent() = 0;
    // Asks the host to close the module's screen; may throw when the platform refuses.
    virtual void requestClose() = 0;
    // Keeps the display from dimming and locking while `on`. Called only on changes (on,
    // off, on, ...): KeepScreenOn (keep_screen_on.h) counts the module's requests. A
    // platform without it does nothing.
    virtual void setKeepScreenOn(bool on) { (void)on; }
    // Configures the device's shared audio session; false when the platform refused. A
    // platform without such a session has nothing to do.
    virtual bool configureAudioSession(const AudioSessionConfiguration& configuration) {
        (void)configuration;
        return true;
    }
};

// What a desktop host may add to the window services: the device facilities that the
// window system does not offer itself. Empty functions do nothing.
struct DeviceHooks {
    std::function<void(bool on)> keepScreenOn;
    std::function<bool(const AudioSessionConfiguration&)> configureAudioSession;
};

// Desktop: the window is the module's screen. Orientation and status bar are the phone's
// business; on Android and iOS the window's content orientation is set as Qt allows.
class WindowPlatformServices : public PlatformServices {
public:
    explicit WindowPlatformServices(QWindow* window = nullptr, DeviceHooks hooks = {})
        : window_(window), hooks_(std::move(hooks)) {}
    void setWindow(QWindow* window) { window_ = window; }

    void lockPortraitUp() override;
    void setStatusBarTransparent() override;
    void requestClose() override;
    void setKeepScreenOn(bool on) override;
    bool configureAudioSession(const AudioSessionConfiguration& configuration) override;

private:
    QPointer<QWindow> window_;
    DeviceHooks hooks_;
};

}  // namespace kivo::platform

#pragma once
// What the module asks of the platform it runs on: portrait orientation, a transparent status
// bar, and closing the module's screen. The host decides what closing means.

#include <QPointer>
#include <QWindow>

namespace kivo::platform {

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    virtual void lockPortraitUp() = 0;
    virtual void setStatusBarTransparent() = 0;
    // Asks the host to close the module's screen; may throw when the platform refuses.
    virtual void requestClose() = 0;
};

// Desktop: the window is the module's screen. Orientation and status bar are the phone's
// business; on Android and iOS the window's content orientation is set as Qt allows.
class WindowPlatformServices : public PlatformServices {
public:
    explicit WindowPlatformServices(QWindow* window = nullptr) : window_(window) {}
    void setWindow(QWindow* window) { window_ = window; }

    void lockPortraitUp() override;
    void setStatusBarTransparent() override;
    void requestClose() override;

private:
    QPointer<QWindow> window_;
};

}  // namespace kivo::platform

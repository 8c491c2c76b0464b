#include "platform/services/platform_services.h"

#include <QGuiApplication>
#include <QScreen>

namespace kivo::platform {

void WindowPlatformServices::lockPortraitUp() {
    if (window_) window_->reportContentOrientationChange(Qt::PortraitOrientation);
}

void WindowPlatformServices::setStatusBarTransparent() {
    // Qt has no status-bar API; on phones the window is drawn edge to edge instead.
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    if (window_) window_->setFlag(Qt::MaximizeUsingFullscreenGeometryHint, true);
#endif
}

void WindowPlatformServices::requestClose() {
    if (window_) window_->close();
}

void WindowPlatformServices::setKeepScreenOn(bool on) {
    if (hooks_.keepScreenOn) hooks_.keepScreenOn(on);
}

bool WindowPlatformServices::configureAudioSession(const AudioSessionConfiguration& configuration) {
    // Desktop sound servers mix every stream: there is no session to configure.
    return hooks_.configureAudioSession ? hooks_.configureAudioSession(configuration) : true;
}

}  // namespace kivo::platform

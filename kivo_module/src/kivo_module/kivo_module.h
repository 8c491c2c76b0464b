#pragma once
// The module as a C++ host embeds it: give it the module end of a method channel, show its
// window, and answer "receiveResult" when it closes.
//
//   kivo::platform::InProcessChannel channel;
//   kivo::module::KivoModule module(channel.module());
//   channel.host().invokeMethod("getResult", configurationJson);

#include "platform/channel/method_channel.h"
#include "platform/services/platform_services.h"

#include "state/container.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QQmlApplicationEngine;
class QQuickWindow;

namespace kivo::module {

class MyApp;

struct ModuleOptions {
    // Folder of the media file cache; empty: the platform cache location.
    QString cacheDirectory;
    // Extra holder overrides (tests put fakes in place of repositories).
    std::vector<state::Override> overrides;
    // The QML file drawn as the module's window; empty: the module's own.
    QString mainQml;
    // Check the video player when the media backend loads (with the first video).
    bool checkVideoPlayerAfterFirstFrame = false;
    // The host's keep-screen-on and audio session, where the window system has none.
    platform::DeviceHooks device;
};

// Start-up checks of the platform facilities the module relies on: file-system paths, the
// SQLite driver of the file cache, the video player. One log line per failure; returns the
// number of failures. The module starts anyway.
int runStartupChecks(bool includeVideoPlayer = true);
int checkVideoPlayer();

class KivoModule : public QObject {
    Q_OBJECT
public:
    explicit KivoModule(platform::MethodChannel& channel, ModuleOptions options = {},
                        QObject* parent = nullptr);
    ~KivoModule() override;

    state::Container& container() { return *container_; }
    MyApp& app() { return *app_; }
    QQmlApplicationEngine& engine() { return *engine_; }
    QQuickWindow* window() const;
    platform::PlatformServices& platformServices();

    // exitSDK, as the close controls call it.
    void exit();

signals:
    // The module asked to close its screen (after the usage report was sent).
    void closeRequested();

private:
    class Services;
    std::unique_ptr<Services> services_;
    std::unique_ptr<state::Container> container_;
    state::Subscription fontsReady_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    MyApp* app_ = nullptr;
};

}  // namespace kivo::module

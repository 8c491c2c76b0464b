// What a host gives and gets through the public interfaces besides the channel: the log with
// its threshold, the device hooks (C and C++), the window, and a host's own event loop that
// survives the module.

#include "c_host.h"

#include "host/kivo_module.h"
#include "host/kivo_module_object.h"
#include "kivo/kivo_module.hpp"
#include "kivo_module/kivo_module.h"
#include "host/host_log.h"
#include "platform/media/media_backend.h"

#include "kivo_components/services/keep_screen_on_provider.h"
#include "platform/services/platform_services.h"

#include "qt_test_helpers.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace {

using kivo::test::CHost;
using kivo::test::LogRecorder;
using kivo::test::waitUntil;

Q_LOGGING_CATEGORY(lcBackend, "qt.multimedia.test")

void logOneOfEach() {
    // Two lines go to the default category and two to lcBackend, so the expected texts below also
    // prove that the category is passed on.
    qDebug("a debug line");
    qCInfo(lcBackend, "an info line");
    qWarning("a warning line");
    qCCritical(lcBackend, "a critical line");
}

// What reaches file descriptor 2 while `fn` runs.
std::string standardErrorOf(const std::function<void()>& fn) {
    // Text still buffered from before belongs to the real standard error; without this flush it
    // would land in the file and be taken for output of `fn`.
    std::fflush(stderr);
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    // Keeps the real standard error open under another number, since dup2 closes what descriptor 2
    // stood for; the copy is put back and closed once `fn` is done.
    const int saved = dup(2);
    dup2(file.handle(), 2);
    fn();
    // Has to come before descriptor 2 is switched back, or buffered output of `fn` would miss the
    // file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // Descriptor 2 and the file's own handle share one offset after dup2, so what was written has
    // moved it to the end; reading starts from the front again.
    file.seek(0);
    return file.readAll().toStdString();
}

}  // namespace

TEST(HostLog, HandlerGetsLevelCategoryAndMessageFromItsThreshold) {
    ASSERT_EQ(kivo_module_init_application(nullptr, nullptr), KIVO_MODULE_OK);
    struct Case {
        kivo_log_level threshold;
        std::vector<std::pair<kivo_log_level, std::string>> lines;
    };
    const std::pair<kivo_log_level, std::string> debug{KIVO_LOG_DEBUG, "default: a debug line"},
        info{KIVO_LOG_INFO, "qt.multimedia.test: an info line"},
        warning{KIVO_LOG_WARNING, "default: a warning line"},
        critical{KIVO_LOG_ERROR, "qt.multimedia.test: a critical line"};
    QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia.test.debug=true"));
    const Case cases[] = {
        {KIVO_LOG_DEBUG, {debug, info, warning, critical}},
        {KIVO_LOG_INFO, {info, warning, critical}},
        {KIVO_LOG_WARNING, {warning, critical}},
        {KIVO_LOG_ERROR, {critical}},
    };
    // The thresholds are inclusive: with KIVO_LOG_WARNING the warning and the critical line
    // arrive, the debug and info lines do not. The handler takes the place of standard error, so
    // `err` stays empty even for lines below the threshold.
    for (const auto& c : cases) {
        LogRecorder log;
        log.install(c.threshold);
        std::string err = standardErrorOf(logOneOfEach);
        EXPECT_EQ(log.all, c.lines) << "threshold " << c.threshold;
        EXPECT_EQ(err, "") << "with a handler nothing goes to standard error";
    }
    // A line from another thread arrives too (the media backend logs from its own).
    LogRecorder log;
    log.install(KIVO_LOG_WARNING);
    // No events are processed between the join and the check, so the handler must have been called
    // by the time qWarning returned on the worker.
    std::thread([] { qWarning("from a worker"); }).join();
    EXPECT_EQ(log.all, (std::vector<std::pair<kivo_log_level, std::string>>{{KIVO_LOG_WARNING, "default: from a worker"}}));
}

TEST(HostLog, WithoutHandlerStandardErrorIsQuietBelowWarnings) {
    ASSERT_EQ(kivo_module_init_application(nullptr, nullptr), KIVO_MODULE_OK);
    // A null handler means standard error. Of the four lines only the warning and the critical one
    // may show up there.
    kivo_module_set_log_handler(nullptr, nullptr, KIVO_LOG_WARNING);
    const std::string err = standardErrorOf(logOneOfEach);
    EXPECT_EQ(err.find("debug line"), std::string::npos) << err;
    EXPECT_EQ(err.find("info line"), std::string::npos) << err;
    EXPECT_NE(err.find("a warning line"), std::string::npos) << err;
    EXPECT_NE(err.find("qt.multimedia.test: a critical line"), std::string::npos) << err;

    // The C++ layer's handler, and back to standard error when it is emptied.
    std::vector<std::string> lines;
    // The views are copied into strings because the list is read after the call. The level goes in
    // as its number, 1 for info up to 3 for critical; the debug line is missing because the
    // threshold is info.
    kivo::Module::setLogHandler(
        [&](kivo::LogLevel level, std::string_view category, std::string_view message) {
            lines.push_back(std::to_string(int(level)) + " " + std::string(category) + " " + std::string(message));
        },
        kivo::LogLevel::info);
    EXPECT_EQ(standardErrorOf(logOneOfEach), "");
    EXPECT_EQ(lines, (std::vector<std::string>{"1 qt.multimedia.test an info line", "2 default a warning line",
                                               "3 qt.multimedia.test a critical line"}));
    // The handler refers to the local `lines`, so it has to be removed before this test returns.
    kivo::Module::setLogHandler({});
    EXPECT_NE(standardErrorOf(logOneOfEach).find("a warning line"), std::string::npos);
}

TEST(HostLog, MediaBackendLinesJoinTheLog) {
    // The backend has to be loaded before the search for its library below, which finds just what
    // is already in the process.
    kivo::platform::selectMediaBackend();
    if (!kivo::test::await(kivo::platform::prepareMediaBackend()))
        GTEST_SKIP() << "no media backend in this environment";
    void* avutil = nullptr;
    // RTLD_NOLOAD gives a handle only for a library that is already loaded. Loading a second
    // libavutil instead would give an av_log the backend doesn't use. The handle still counts as a
    // reference, hence the dlclose at the end.
    for (const char* name : {"libavutil.so.57", "libavutil.so.58", "libavutil.so.59", "libavutil.so.56"})
        if ((avutil = dlopen(name, RTLD_NOW | RTLD_NOLOAD))) break;
    if (!avutil) GTEST_SKIP() << "the media backend is not FFmpeg";
    using AvLog = void (*)(void*, int, const char*, ...);
    auto avLog = reinterpret_cast<AvLog>(dlsym(avutil, "av_log"));
    ASSERT_NE(avLog, nullptr);
    // Must come before the first avLog call, since it connects FFmpeg's log to the handlers
    // installed below.
    ASSERT_TRUE(kivo::host::routeMediaBackendLog());
    struct Case {
        kivo_log_level threshold;
        std::vector<std::pair<kivo_log_level, std::string>> lines;
    };
    const Case cases[] = {
        {KIVO_LOG_DEBUG, {{KIVO_LOG_DEBUG, "ffmpeg: a debug line 1"}, {KIVO_LOG_INFO, "ffmpeg: an info line 2"},
                          {KIVO_LOG_WARNING, "ffmpeg: a warning line 3"}, {KIVO_LOG_ERROR, "ffmpeg: an error line 4"}}},
        {KIVO_LOG_WARNING, {{KIVO_LOG_WARNING, "ffmpeg: a warning line 3"}, {KIVO_LOG_ERROR, "ffmpeg: an error line 4"}}},
    };
    for (const auto& c : cases) {
        LogRecorder log;
        log.install(c.threshold);
        // FFmpeg's levels fall as the severity rises: 48 is expected as debug, 32 as info, 24 as
        // warning and 16 as error.
        const std::string err = standardErrorOf([&] {
            avLog(nullptr, 48, "a debug line %d\n", 1);
            avLog(nullptr, 32, "an info line %d\n", 2);
            avLog(nullptr, 24, "a warning line %d\n", 3);
            avLog(nullptr, 16, "an error line %d\n", 4);
        });
        EXPECT_EQ(log.all, c.lines) << "threshold " << c.threshold;
        EXPECT_EQ(err, "");
    }
    // Without a handler: standard error, from warnings on.
    kivo_module_set_log_handler(nullptr, nullptr, KIVO_LOG_WARNING);
    const std::string err = standardErrorOf([&] {
        avLog(nullptr, 32, "an info line\n");
        avLog(nullptr, 24, "a warning line\n");
    });
    // Compared as a whole: the info line is dropped, and the warning ends in exactly one line
    // break.
    EXPECT_EQ(err, "ffmpeg: a warning line\n");
    dlclose(avutil);
}

namespace {

// Stands for the host behind the C hooks. It is handed over as `user` and records each call, so it
// must stay alive as long as its hooks are set.
struct DeviceHost {
    std::vector<int> keep;
    std::vector<std::string> sessions;
    int answer = 0;
    static void onKeep(void* user, int on) { static_cast<DeviceHost*>(user)->keep.push_back(on); }
    // Joins the fields into one string to be compared with kSpokenAudio. The session is recorded
    // before `answer` is returned, so refused requests are counted too.
    static int onSession(void* user, const kivo_audio_session* s) {
        auto* host = static_cast<DeviceHost*>(user);
        host->sessions.push_back(std::string(s->category) + "/" + s->mode + "/" + s->content_type + "/" +
                                 s->usage + "/" + s->focus_gain + "/" + std::to_string(s->pause_when_ducked));
        return host->answer;
    }
};

// Goes through the module's own container, the way its components get the service, so a request
// made on the result reaches the hooks of module `m`.
std::shared_ptr<kivo::platform::KeepScreenOn> keepScreenOn(kivo_module* m) {
    return kivo_module_object(m)->container().read(kivo::components::keepScreenOnProvider);
}

// Returns whether the session counts as configured, which the tests compare with what the hook
// answered.
bool askForAudioSession(kivo_module* m) {
    return kivo_module_object(m)->platformServices().configureAudioSession(
        kivo::platform::AudioSessionConfiguration::spokenAudio());
}

// The last part is the pause-when-ducked flag written as a number, so 1 means true.
const char* kSpokenAudio = "playback/spokenAudio/speech/media/gain/1";

}  // namespace

TEST(HostDeviceHooks, CHooksGetPairsAndTheAudioSession) {
    ASSERT_EQ(kivo_module_init_application(nullptr, nullptr), KIVO_MODULE_OK);
    kivo_module* m = kivo_module_create(nullptr);
    ASSERT_NE(m, nullptr);
    // Without hooks: nothing to call, the session counts as set up.
    EXPECT_TRUE(askForAudioSession(m));

    DeviceHost first, second;
    kivo_module_set_device_hooks(m, DeviceHost::onKeep, DeviceHost::onSession, &first);
    {
        // Requests are counted together: the first one sends 1, the second nothing. Releasing `a`
        // is silent while `b` still holds, and the end of the block releases `b`, which sends 0.
        auto a = keepScreenOn(m)->acquire();
        auto b = keepScreenOn(m)->acquire();  // a second request: no second "on"
        a.reset();
        EXPECT_EQ(first.keep, std::vector<int>{1});
    }
    EXPECT_EQ(first.keep, (std::vector<int>{1, 0}));

    struct Case {
        int answer;
        bool configured;
    };
    // Zero is success for the C hook; 1 and -1 both count as a refusal, so the sign makes no
    // difference.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{-1, false}}) {
        first.answer = c.answer;
        EXPECT_EQ(askForAudioSession(m), c.configured) << c.answer;
    }
    EXPECT_EQ(first.sessions, std::vector<std::string>(3, kSpokenAudio));

    // Replaced while on: the old hook's pair ends, the new one's starts; destroy ends it.
    auto hold = keepScreenOn(m)->acquire();
    kivo_module_set_device_hooks(m, DeviceHost::onKeep, nullptr, &second);
    // The first pair comes from the block above, the second from `hold`: 1 when it was acquired, 0
    // when the hooks were replaced. The second host hears 1 at once, although nothing new was
    // requested.
    EXPECT_EQ(first.keep, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(second.keep, std::vector<int>{1});
    EXPECT_TRUE(askForAudioSession(m));  // no audio hook any more
    kivo_module_destroy(m);
    EXPECT_EQ(second.keep, (std::vector<int>{1, 0}));
    hold.reset();  // outlived the module: changes nothing
    EXPECT_EQ(second.keep, (std::vector<int>{1, 0}));
}

TEST(HostDeviceHooks, CppHooksGetPairsAndTheAudioSession) {
    int argc = 0;
    ASSERT_TRUE(kivo::Module::initApplication(argc, nullptr));
    // Both lists stand outside the module's block because the hooks refer to them and closing the
    // module still calls one.
    std::vector<bool> keep;
    std::vector<std::string> sessions;
    {
        kivo::Module module;
        module.onKeepScreenOn([&](bool on) { keep.push_back(on); });
        module.onConfigureAudioSession([&](const kivo::AudioSession& s) {
            sessions.push_back(s.category + "/" + s.mode + "/" + s.contentType + "/" + s.usage + "/" +
                               s.focusGain + "/" + std::to_string(s.pauseWhenDucked));
            // True for the first session only: the size is 1 after the first push and 2 after the
            // second, so the same request is first granted and then refused.
            return sessions.size() == 1;
        });
        auto hold = keepScreenOn(module.handle())->acquire();
        EXPECT_TRUE(askForAudioSession(module.handle()));
        EXPECT_FALSE(askForAudioSession(module.handle()));
        hold.reset();
        hold = keepScreenOn(module.handle())->acquire();
        // The module closes: the screen goes back to its timeout.
        module.close();
        // The fourth entry is the "off" that closing brings while `hold` is still held. The events
        // are kept running until it arrives, so the test does not rely on it being there when
        // close() returns.
        ASSERT_TRUE(waitUntil([&] { return keep.size() == 4; }));
    }
    EXPECT_EQ(keep, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(sessions, std::vector<std::string>(2, kSpokenAudio));
}

TEST(HostWindow, SizeParentAndHandle) {
    ASSERT_EQ(kivo_module_init_application(nullptr, nullptr), KIVO_MODULE_OK);
    kivo_module* m = kivo_module_create(nullptr);
    ASSERT_NE(m, nullptr);
    auto* window = static_cast<QQuickWindow*>(kivo_module_window(m));
    ASSERT_EQ(window, kivo_module_object(m)->window());
    // The size a module starts with when the host has set none.
    EXPECT_EQ(window->size(), QSize(390, 844));
    EXPECT_EQ(kivo_module_native_window(m), reinterpret_cast<void*>(window->winId()));

    struct Case {
        int width, height, result;
        QSize size;
    };
    // The order of the rows matters: the refused sizes must leave the 320x640 that the first row
    // set.
    for (const Case c : {Case{320, 640, KIVO_MODULE_OK, {320, 640}}, Case{0, 500, KIVO_MODULE_ERROR, {320, 640}},
                         Case{500, -1, KIVO_MODULE_ERROR, {320, 640}}}) {
        EXPECT_EQ(kivo_module_set_window_size(m, c.width, c.height), c.result);
        EXPECT_TRUE(waitUntil([&] { return window->size() == c.size; })) << c.width << "x" << c.height;
    }

    // Inside a host's window, where the platform embeds native windows.
    QWindow hostWindow;
    hostWindow.resize(500, 900);
    hostWindow.show();
    // Only xcb is expected to embed here; on another platform the same call has to report an error
    // instead of seeming to succeed.
    const bool embeds = QGuiApplication::platformName() == QLatin1String("xcb");
    EXPECT_EQ(kivo_module_set_parent_window(m, reinterpret_cast<void*>(hostWindow.winId())),
              embeds ? KIVO_MODULE_OK : KIVO_MODULE_ERROR);
    if (embeds) {
        ASSERT_NE(window->parent(), nullptr);
        EXPECT_EQ(window->parent()->winId(), hostWindow.winId());
        EXPECT_EQ(window->position(), QPoint(0, 0));
        // A null parent takes the window out again. It is then put back, so that the destroy below
        // meets a window that has a parent.
        EXPECT_EQ(kivo_module_set_parent_window(m, nullptr), KIVO_MODULE_OK);
        EXPECT_EQ(window->parent(), nullptr);
        EXPECT_EQ(kivo_module_set_parent_window(m, reinterpret_cast<void*>(hostWindow.winId())), KIVO_MODULE_OK);
    }
    kivo_module_destroy(m);  // with its host parent still there
    // Null is accepted: destroying it does nothing, and asking for its window gives null.
    kivo_module_destroy(nullptr);
    EXPECT_EQ(kivo_module_window(nullptr), nullptr);
}

TEST(HostLoop, HostsOwnApplicationKeepsItsLoopAfterCloseAndDestroy) {
    // The test's QGuiApplication is the host's own, quitting on its last window by default.
    ASSERT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    CHost host;
    kivo_module* m = nullptr;
    struct Step {
        kivo_module** m;
        // Holds the address of `m` and not its value, because the module is made later, inside the
        // loop. The handler also clears `m` through it.
        CHost* host;
    } step{&m, &host};
    // Runs once exec() has started, so that the module is made and closed inside the host's loop.
    QTimer::singleShot(0, [&] {
        m = kivo_module_create(nullptr);
        ASSERT_NE(m, nullptr);
        host.attach(m);
        kivo_module_set_close_handler(
            m,
            [](void* user) {
                auto* s = static_cast<Step*>(user);
                ++s->host->closes;
                // The window has closed; destroying the module must not end the loop either.
                kivo_module_destroy(*s->m);
                *s->m = nullptr;
                // Posted after the module is gone, so it runs only if posting needs no module and
                // the loop is still turning. The exit code 42 then comes out of exec().
                kivo_module_post([](void*) { QCoreApplication::exit(42); }, nullptr);
            },
            &step);
        kivo_module_close(m);
    });
    // Ending with 0 would be the quit on the last window; 42 is the host's own.
    EXPECT_EQ(QCoreApplication::exec(), 42);
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(host.calls, std::vector<std::string>{kivo::test::usageReport(0)});
    // The module must not have switched off the host's setting to keep the loop alive.
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

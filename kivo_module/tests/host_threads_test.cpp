// The C interface called from a worker thread while the module's thread is busy and while it
// waits for the worker: the queued functions act on the module's thread in the order of the
// calls, the others refuse with one log line, nothing deadlocks and no module is half made.

#include "c_host.h"

#include "host/kivo_module.h"
#include "host/kivo_module_object.h"
#include "kivo/kivo_version.h"
#include "kivo_module/kivo_module.h"

#include "kivo_components/services/usage_data_manager.h"
#include "platform/channel/kivo_channel_bridge.h"

#include "qt_test_helpers.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using kivo::test::CHost;
using kivo::test::LogRecorder;
using kivo::test::waitUntil;

// Shares the category of the module's own lines, so that host() returns a line written here
// together with any complaint of the module.
Q_LOGGING_CATEGORY(lcSameAsTheModules, "kivo.host")

enum class ModuleThread { busy, waiting };

// Makes the last part of the test's name, as in
// C/HostThreads.QuitFromAWorkerEndsTheLoopWithItsCode/Busy. GoogleTest accepts only letters,
// digits and underscores here.
std::string name(const ::testing::TestParamInfo<ModuleThread>& info) {
    return info.param == ModuleThread::busy ? "Busy" : "Waiting";
}
// GoogleTest finds this through the type's namespace and prints the word instead of raw bytes when
// a test fails.
void PrintTo(ModuleThread t, std::ostream* os) { *os << (t == ModuleThread::busy ? "busy" : "waiting"); }

// Runs `work` on a worker thread. The module's thread meanwhile either stays busy in a task
// of its event loop (processing nothing else) until the worker is done, or blocks on the
// worker's end.
void fromWorker(ModuleThread state, const std::function<void()>& work) {
    // Written by the worker and read by the module's thread, hence atomic. `ran` below is touched
    // by the module's thread alone and can be a plain bool.
    std::atomic<bool> done{false};
    // join() processes no events, so a call that waited for the module's thread to act would hang
    // here for good.
    if (state == ModuleThread::waiting) {
        std::thread worker([&] { work(); });
        worker.join();
        return;
    }
    bool ran = false;
    // The yielding loop inside this task keeps the event loop from going on. What the worker
    // queues can therefore run only after `work` has returned, as in the waiting case.
    QTimer::singleShot(0, [&] {
        std::thread worker([&] {
            work();
            done = true;
        });
        while (!done) std::this_thread::yield();
        worker.join();
        ran = true;
    });
    ASSERT_TRUE(waitUntil([&] { return ran; }));
}

// Makes a new module for each test on the test's thread, which thereby is the module's thread.
// Tests that destroy it themselves must set `module` to null, or TearDown would destroy it a
// second time.
class HostThreads : public ::testing::TestWithParam<ModuleThread> {
protected:
    void SetUp() override {
        ASSERT_EQ(kivo_module_init_application(nullptr, nullptr), KIVO_MODULE_OK);
        module = kivo_module_create(nullptr);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        if (module) kivo_module_destroy(module);
    }
    // Raises the usage counter from 0 to 1, so that a later report of 0 proves that a
    // configuration has reset it.
    void countAnAssessment() {
        kivo_module_object(module)->container()
            .read(kivo::components::usageDataManagerProvider.notifier())
            .incrementAssessmentsStarted();
    }
    kivo_module* module = nullptr;
};

// Counts the runs of a posted function. The thread it is made on is taken for the module's thread,
// so it must not be constructed on a worker.
struct Posted {
    std::atomic<int> runs{0};
    std::atomic<bool> onModuleThread{false};
    QThread* moduleThread = QThread::currentThread();
    static void run(void* user) {
        auto* p = static_cast<Posted*>(user);
        // Stored before `runs` is raised, so whoever sees the new count also sees the thread check
        // of that run.
        p->onModuleThread = QThread::currentThread() == p->moduleThread;
        ++p->runs;
    }
};

struct Hooks {
    std::vector<int> keepScreenOn;
    static void keep(void* user, int on) { static_cast<Hooks*>(user)->keepScreenOn.push_back(on); }
};

}  // namespace

TEST_P(HostThreads, QueuedFunctionsActOnTheModuleThreadInTheirOrder) {
    CHost host;
    Hooks hooks;
    Posted posted;
    countAnAssessment();
    const char* channelName = nullptr;
    std::string version, protocol;
    LogRecorder log;
    fromWorker(GetParam(), [&] {
        version = kivo_module_version();
        protocol = kivo_module_protocol_version();
        log.install(KIVO_LOG_WARNING);
        // The pointer is used after the worker has ended, so the name must not live in storage of
        // that thread.
        channelName = kivo_module_channel_name(module);
        host.attach(module);
        kivo_module_set_device_hooks(module, Hooks::keep, nullptr, &hooks);
        // OK means accepted, not done: the module's thread is busy or blocked at this moment, and
        // the size changes later.
        EXPECT_EQ(kivo_module_set_window_size(module, 300, 600), KIVO_MODULE_OK);
    });
    EXPECT_EQ(version, KIVO_MODULE_VERSION);
    EXPECT_EQ(protocol, KIVO_PROTOCOL_VERSION);
    EXPECT_STREQ(channelName, KIVO_CHANNEL_NAME);
    auto* window = static_cast<QQuickWindow*>(kivo_module_window(module));
    ASSERT_NE(window, nullptr);
    // The window system confirms the size on its own turn.
    EXPECT_TRUE(waitUntil([&] { return window->size() == QSize(300, 600); })) << window->size().width();

    fromWorker(GetParam(), [&] {
        // A configuration, then a close made after it: the report counts from that
        // configuration on (it reset the counter raised above).
        kivo_module_invoke(module, "getResult", R"({"apiKey":"k","userId":"u","startingPage":"directory"})",
                           CHost::onReply, &host);
        kivo_module_invoke(module, "getResult", "{broken", CHost::onReply, &host);
        kivo_module_close(module);
        EXPECT_EQ(kivo_module_post(Posted::run, &posted), KIVO_MODULE_OK);
    });
    // Waits for both, since the close and the post are separate entries in the queue.
    ASSERT_TRUE(waitUntil([&] { return host.closes == 1 && posted.runs == 1; }));
    ASSERT_EQ(host.replies.size(), 2u);
    // The replies come in the order of the calls: the valid configuration succeeds, the broken
    // JSON gets an error, and neither is lost to the close behind them.
    EXPECT_EQ(host.replies[0].status, KIVO_CHANNEL_SUCCESS);
    EXPECT_EQ(host.replies[1].status, KIVO_CHANNEL_ERROR);
    // Had the close overtaken the configuration, the report would still count the assessment
    // raised at the start.
    EXPECT_EQ(host.calls, std::vector<std::string>{kivo::test::usageReport(0)});
    EXPECT_EQ(host.offThreadCallbacks, 0);
    EXPECT_TRUE(posted.onModuleThread);
    // The handler the worker set is in place; nothing of the module complained.
    qCWarning(lcSameAsTheModules, "a line");
    EXPECT_EQ(log.host(), std::vector<std::string>{"a line"});

    // Destroyed from the worker: queued, and a post after it runs once the module is gone.
    QPointer<QQuickWindow> gone = window;
    fromWorker(GetParam(), [&] {
        kivo_module_destroy(module);
        kivo_module_post(Posted::run, &posted);
    });
    // Already handed to destroy; TearDown must not pass it on again.
    module = nullptr;
    // The second post was queued behind the destroy, so once it has run the window must be gone.
    ASSERT_TRUE(waitUntil([&] { return posted.runs == 2; }));
    EXPECT_TRUE(gone.isNull());
    // Setting the hooks calls nothing by itself, and nobody asked for the screen to stay on.
    EXPECT_TRUE(hooks.keepScreenOn.empty());
}

TEST_P(HostThreads, ModuleThreadOnlyFunctionsRefuseWithOneLineEach) {
    LogRecorder log;
    log.install(KIVO_LOG_WARNING);
    const auto windowsBefore = QGuiApplication::topLevelWindows().size();
    // The start values differ from the expected results, so a call that returned nothing new could
    // not pass unnoticed.
    kivo_module* made = reinterpret_cast<kivo_module*>(1);
    int run = 0, parent = 0, init = -1;
    void* window = reinterpret_cast<void*>(1);
    void* native = reinterpret_cast<void*>(1);
    fromWorker(GetParam(), [&] {
        made = kivo_module_create(nullptr);
        run = kivo_module_run();
        parent = kivo_module_set_parent_window(module, reinterpret_cast<void*>(42));
        window = kivo_module_window(module);
        native = kivo_module_native_window(module);
        init = kivo_module_init_application(nullptr, nullptr);  // exists already: nothing to do
    });
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(run, KIVO_MODULE_WRONG_THREAD);
    EXPECT_EQ(parent, KIVO_MODULE_WRONG_THREAD);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(native, nullptr);
    EXPECT_EQ(init, KIVO_MODULE_OK);
    // No module was half made: no window more than before.
    kivo::test::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(QGuiApplication::topLevelWindows().size(), windowsBefore);

    const auto lines = log.host();
    // Five lines for six calls: kivo_module_init_application succeeds and stays silent.
    ASSERT_EQ(lines.size(), 5u);
    const char* functions[] = {"kivo_module_create", "kivo_module_run", "kivo_module_set_parent_window",
                               "kivo_module_window", "kivo_module_native_window"};
    for (size_t i = 0; i < lines.size(); ++i) {
        // rfind with position 0 looks at the start of the line only, so 0 means that it begins
        // with the function's name. The order is that of the calls.
        EXPECT_EQ(lines[i].rfind(functions[i], 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find("another thread"), std::string::npos) << lines[i];
    }
}

TEST_P(HostThreads, QuitFromAWorkerEndsTheLoopWithItsCode) {
    // Delayed so that the worker starts inside the loop of kivo_module_run. In the busy case
    // fromWorker processes events itself within this callback, and the code 7 must still come out
    // of the outer loop.
    QTimer::singleShot(0, [&] {
        fromWorker(GetParam(), [] { kivo_module_quit(7); });
    });
    EXPECT_EQ(kivo_module_run(), 7);
}

// Each HostThreads test runs twice, once per state of the module's thread.
INSTANTIATE_TEST_SUITE_P(C, HostThreads, ::testing::Values(ModuleThread::busy, ModuleThread::waiting), name);

namespace {

struct Answered {
    std::optional<kivo::platform::MethodReply> reply;
};

// A call handler that answers from a worker thread it waits for.
void answerFromWorker(void* user, kivo_channel_call* call, const char* method, const char*) {
    // `user` is the case's prefix: "answered " and the method receiveResult give "answered
    // receiveResult".
    const std::string text = *static_cast<std::string*>(user) + method;
    int result = 99;
    // The module's thread is inside this handler and blocks in join, so the reply has to return
    // without waiting for it.
    std::thread worker([&] { result = kivo_channel_reply(call, KIVO_CHANNEL_SUCCESS, text.c_str()); });
    worker.join();
    // The byte 0xff never occurs in UTF-8, so a text containing it is refused with -1. The start
    // value 99 would show that no result was stored.
    EXPECT_EQ(result, text.find('\xff') == std::string::npos ? 0 : -1);
}

}  // namespace

TEST(HostThreadsReply, AnswerFromAWorkerReachesTheModule) {
    struct Case {
        std::string prefix;
        kivo::platform::MethodResult::Kind kind;
        QString text;
    };
    // A refused answer still ends the call: the module gets an error it can show instead of
    // waiting on.
    const Case cases[] = {
        {"answered ", kivo::platform::MethodResult::Kind::success, "answered receiveResult"},
        {"bad \xff", kivo::platform::MethodResult::Kind::error, "the host's answer is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        kivo_channel* channel = kivo_channel_create(nullptr);
        // A copy that can be changed, because the case is const and the handler takes a plain
        // void*. It has to live until the reply has arrived.
        std::string prefix = c.prefix;
        kivo_channel_set_call_handler(channel, answerFromWorker, &prefix);
        const auto reply = kivo::test::await(kivo::platform::moduleEndpoint(channel).invokeMethod(
            QStringLiteral("receiveResult"), kivo::platform::MethodArgument(QStringLiteral("{}"))));
        EXPECT_EQ(reply.kind(), c.kind) << c.prefix;
        if (c.kind == kivo::platform::MethodResult::Kind::success) {
            ASSERT_TRUE(reply.result());
            EXPECT_EQ(*reply.result(), c.text);
        } else {
            EXPECT_EQ(reply.errorMessage(), c.text);
        }
        kivo_channel_destroy(channel);
    }
}

namespace {

// Tries to destroy its module again from the reply that the first destroy sends. `module` is left
// set on purpose, so the nested call gets the same pointer.
struct Reentrant {
    kivo_module* module = nullptr;
    std::vector<std::string> replies;
    static void onReply(void* user, kivo_channel_status, const char* text) {
        auto* r = static_cast<Reentrant*>(user);
        r->replies.push_back(text ? text : "");
        kivo_module_destroy(r->module);  // from inside destroy: ignored
    }
};

}  // namespace

TEST(HostThreadsDestroy, WaitingCallsAreAnsweredFromInsideDestroyWhichIgnoresItself) {
    ASSERT_EQ(kivo_module_init_application(nullptr, nullptr), KIVO_MODULE_OK);
    LogRecorder log;
    log.install(KIVO_LOG_WARNING);
    Reentrant r;
    r.module = kivo_module_create(nullptr);
    ASSERT_NE(r.module, nullptr);
    // No events run between this and the destroy, so the call is still waiting when the module
    // goes. It must be answered exactly once, with an error.
    kivo_module_invoke(r.module, "getResult", "{}", Reentrant::onReply, &r);  // not delivered yet
    kivo_module_destroy(r.module);
    EXPECT_EQ(r.replies, std::vector<std::string>{"the channel was destroyed"});
    const auto lines = log.host();
    // The single line comes from the nested destroy; the answered call adds none.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("being destroyed"), std::string::npos) << lines[0];
}

TEST(HostThreadsMany, CallsFromSeveralWorkersAtOnceAreEachAnsweredOnceOnTheModuleThread) {
    ASSERT_EQ(kivo_module_init_application(nullptr, nullptr), KIVO_MODULE_OK);
    kivo_module* m = kivo_module_create(nullptr);
    ASSERT_NE(m, nullptr);
    CHost host;
    Posted posted;
    constexpr int kWorkers = 4, kCalls = 50;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            // Even numbers send a valid configuration, odd ones broken JSON: 25 of each per
            // worker, so 100 of the 200 calls are accepted.
            for (int i = 0; i < kCalls; ++i) {
                // Accepted and refused in turn; each worker's own texts, freed at once.
                const std::string config = i % 2 ? "{broken" : R"({"userId":"worker)" + std::to_string(w) + "\"}";
                // `config` is gone at the end of this turn while the module's thread still waits
                // in join below, so the text has to be copied before the call returns.
                kivo_module_invoke(m, "getResult", config.c_str(), CHost::onReply, &host);
                kivo_module_post(Posted::run, &posted);
            }
        });
    // All calls are queued before the first one is handled, since no events are processed until
    // the wait below.
    for (auto& t : workers) t.join();
    ASSERT_TRUE(waitUntil([&] { return host.replies.size() == size_t(kWorkers * kCalls) && posted.runs == kWorkers * kCalls; }));
    int accepted = 0;
    for (const auto& r : host.replies) accepted += r.status == KIVO_CHANNEL_SUCCESS;
    EXPECT_EQ(accepted, kWorkers * kCalls / 2);
    EXPECT_EQ(host.offThreadCallbacks, 0);
    EXPECT_TRUE(posted.onModuleThread);
    // Some more turns of the loop, in which a second reply to the same call would appear.
    kivo::test::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(host.replies.size(), size_t(kWorkers * kCalls));  // none twice
    kivo_module_destroy(m);
}

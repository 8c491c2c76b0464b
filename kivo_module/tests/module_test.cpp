#include "module_fixture.h"

#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/services/keep_screen_on_provider.h"
#include "kivo_components/theme/kivo_theme.h"
#include "kivo_components/theme/theme_providers.h"

#include "request_gate.h"
#include "test_server.h"

#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QQmlProperty>

#include <atomic>
#include <thread>

using namespace kivo;
using kivo::components::moduleKeysManagerProvider;
using kivo::components::usageDataManagerProvider;
using kivo::test::ModuleFixture;
using kivo::test::TestServer;
using platform::MethodResult;

namespace {
QString config(const QString& startingPage, const QString& extra = {}) {
    return QStringLiteral(R"({"apiKey":"k","userId":"u","startingPage":"%1"%2})")
        .arg(startingPage, extra.isEmpty() ? QString() : "," + extra);
}
}  // namespace

TEST_F(ModuleFixture, SplashShowsUntilTheHostSpeaks) {
    EXPECT_EQ(stack(), QStringList{"splash-page"});
    ASSERT_TRUE(waitForItem("splashSpinner"));
    grab("module-splash");
    // A call the module does not take is answered on a later turn: the splash is still there.
    kivo::test::await(channel_.host().invokeMethod("openEverything", config("assessments")));
    EXPECT_EQ(stack(), QStringList{"splash-page"});
}

TEST_F(ModuleFixture, StartingPagesOpenTheirFirstScreen) {
    struct Case {
        QString message;
        QString route;
    };
    const Case cases[] = {
        {config("assessments"), "assessments"},
        {config("Assessments"), "directory"},
        {config(""), "directory"},
        {config("health-score"), "directory"},
        {config("assessment"), "empty-keys"},
        {config("relief"), "empty-keys"},
        {config("workout"), "buildr-session-loading"},
        {config("minis"), "minis"},
        {config("assessment", "\"assessmentId\":12"), "assessment"},
        {config("relief", "\"reliefId\":3"), "relief"},
    };
    for (const auto& c : cases) {
        // A fresh module each time: ids are kept across messages.
        startModule();
        const auto reply = send(c.message);
        ASSERT_EQ(reply.kind(), MethodResult::Kind::success) << reply.errorMessage().toStdString();
        EXPECT_EQ(stack(), QStringList{c.route}) << c.message.toStdString();
    }
}

TEST_F(ModuleFixture, MissingIdShowsTheMissingKeysText) {
    ASSERT_EQ(send(config("assessment")).kind(), MethodResult::Kind::success);
    ASSERT_TRUE(waitForItem("emptyKeysText"));
    EXPECT_EQ(QQmlProperty::read(find("emptyKeysText"), "text").toString(),
              "apiKey & userId params are required");
    grab("module-empty-keys");
}

TEST_F(ModuleFixture, SupportsOneLocaleEnglishUnitedStates) {
    EXPECT_EQ(module::MyApp::supportedLocales(), QList<QLocale>{QLocale(QLocale::English, QLocale::UnitedStates)});
    EXPECT_EQ(module_->engine().uiLanguage(), QStringLiteral("en_US"));
}

TEST_F(ModuleFixture, SameStartingPageKeepsTheStackAnotherDiscardsIt) {
    ASSERT_EQ(send(config("directory")).kind(), MethodResult::Kind::success);
    auto* first = module_->app().navigator();
    first->push(*components::makeRoute("assessments"));
    ASSERT_TRUE(kivo::test::waitUntil([&] { return stack().size() == 2; }));

    // Same page, other colours: re-themed, stack kept.
    ASSERT_EQ(send(config("directory", R"("primaryColor":"#112233")")).kind(),
              MethodResult::Kind::success);
    EXPECT_EQ(module_->app().navigator(), first);
    EXPECT_EQ(stack(), (QStringList{"directory", "assessments"}));
    EXPECT_EQ(container().read(components::kivoThemeProvider)->appTheme().primary.argb, 0xFF112233u);

    ASSERT_EQ(send(config("assessments")).kind(), MethodResult::Kind::success);
    EXPECT_EQ(stack(), QStringList{"assessments"});
    EXPECT_EQ(module_->app().navigatorKey(), "key-assessments");
}

TEST_F(ModuleFixture, BadMessagesAreRefusedAndChangeNoKey) {
    ASSERT_EQ(send(config("assessments", "\"assessmentId\":7")).kind(), MethodResult::Kind::success);
    const components::ModuleKeys before = container().read(moduleKeysManagerProvider);
    container().read(usageDataManagerProvider.notifier()).incrementAssessmentsStarted();

    struct Case {
        platform::MethodArgument argument;
        const char* mentions;
    };
    const Case cases[] = {
        {platform::MethodArgument(), "JSON text"},
        {platform::MethodArgument::fromJson(nlohmann::ordered_json{{"apiKey", "k"}}), "JSON text"},
        {platform::MethodArgument("{not json"), "not valid JSON"},
        {platform::MethodArgument(R"({"assessmentId":"12"})"), "\"assessmentId\""},
        {platform::MethodArgument(R"({"theme":[]})"), "\"theme\""},
        {platform::MethodArgument(R"({"fetchConfiguration":true,"apiKey":"k"})"), "\"apiBaseUrl\""},
    };
    for (const auto& c : cases) {
        const auto reply = call("getResult", c.argument);
        ASSERT_EQ(reply.kind(), MethodResult::Kind::error);
        EXPECT_TRUE(reply.errorMessage().contains(QLatin1String(c.mentions)))
            << reply.errorMessage().toStdString();
        EXPECT_EQ(container().read(moduleKeysManagerProvider), before);
    }
    // The counters were reset by the first refused message already.
    EXPECT_EQ(container().read(usageDataManagerProvider).assessmentsStarted, 0);
}

TEST_F(ModuleFixture, OtherMethodsHaveNoEffect) {
    container().read(usageDataManagerProvider.notifier()).incrementAssessmentsStarted();
    const auto reply = call("somethingElse", platform::MethodArgument(config("directory")));
    EXPECT_EQ(reply.kind(), MethodResult::Kind::success);
    EXPECT_EQ(stack(), QStringList{"splash-page"});
    EXPECT_EQ(container().read(usageDataManagerProvider).assessmentsStarted, 1);
}

TEST_F(ModuleFixture, ClosingSendsTheUsageReport) {
    ASSERT_EQ(send(config("directory")).kind(), MethodResult::Kind::success);
    auto& usage = container().read(usageDataManagerProvider.notifier());
    usage.incrementAssessmentsStarted();
    usage.incrementAssessmentsSubmitted();
    bool closed = false;
    QObject::connect(module_.get(), &module::KivoModule::closeRequested, [&] { closed = true; });
    module_->exit();
    ASSERT_TRUE(kivo::test::waitUntil([&] { return !reports_.empty(); }));
    EXPECT_TRUE(closed);
    EXPECT_EQ(reports_.front(),
              R"({"assessmentsStarted":1,"assessmentsSubmitted":1,"exercisesViewed":0,)"
              R"("workoutsStarted":0,"workoutsCompleted":0})");
}

// The host's keep-screen-on gets a request while one is held, and closing ends it even while
// an exercise is still on screen.
TEST_F(ModuleFixture, ClosingReleasesTheHostsKeepScreenOn) {
    auto calls = std::make_shared<std::vector<bool>>();  // the module outlives this body
    module::ModuleOptions options;
    options.device.keepScreenOn = [calls](bool on) { calls->push_back(on); };
    startModule(std::move(options));
    auto keep = container().read(components::keepScreenOnProvider);
    auto exercise = keep->acquire();
    EXPECT_EQ(*calls, std::vector<bool>{true});
    module_->exit();
    EXPECT_EQ(*calls, (std::vector<bool>{true, false}));
    exercise.reset();  // the screen goes afterwards
    EXPECT_EQ(*calls, (std::vector<bool>{true, false}));
}

// The fetch branch against a real backend on loopback.
class FetchConfiguration : public ModuleFixture {
protected:
    QString fetchMessage(const QString& extra = {}) const {
        return QStringLiteral(R"({"fetchConfiguration":true,"apiBaseUrl":"%1","apiKey":"key2","userId":"u2"%2})")
            .arg(QString::fromStdString(server_.baseUrl()), extra);
    }
    TestServer server_;
};

TEST_F(FetchConfiguration, NoConfigurationKeepsPageAndTakesHostCredentials) {
    server_.getFixed("/api/v1/sdk_configuration", 404, "");
    ASSERT_EQ(send(fetchMessage(R"(,"startingPage":"assessments")")).kind(),
              MethodResult::Kind::success);
    const auto keys = container().read(moduleKeysManagerProvider);
    EXPECT_EQ(keys.apiKey, "key2");
    EXPECT_EQ(keys.userId, "u2");
    EXPECT_EQ(keys.apiBaseUrl, server_.baseUrl());
    EXPECT_TRUE(keys.dashboardItems.empty());
    EXPECT_EQ(keys.startingPage, "splash-page");  // the message's own page is not used
    EXPECT_EQ(stack(), QStringList{"splash-page"});
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].header("Authorization"), "Apikey key2");
}

TEST_F(FetchConfiguration, RecordNamesTheStartingPage) {
    server_.getFixed("/api/v1/sdk_configuration", 200,
                     R"({"result":{"startingPage":"assessments","theme":{"colors":{}}}})");
    ASSERT_EQ(send(fetchMessage()).kind(), MethodResult::Kind::success);
    EXPECT_EQ(stack(), QStringList{"assessments"});
}

TEST_F(FetchConfiguration, FailuresAfterTheRequestChangeNothing) {
    const components::ModuleKeys before = container().read(moduleKeysManagerProvider);
    for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{
             {500, "boom"}, {200, "not json"}, {200, R"({"result":[]})"},
             {200, R"({"result":{"reliefId":"2"}})"}}) {
        server_.raw().Get("/api/v1/sdk_configuration",
                          [status = status, body = body](const httplib::Request&, httplib::Response& r) {
                              r.status = status;
                              r.set_content(body, "application/json");
                          });
        EXPECT_EQ(send(fetchMessage()).kind(), MethodResult::Kind::success) << body;
        EXPECT_EQ(container().read(moduleKeysManagerProvider), before) << body;
    }
}

TEST_F(FetchConfiguration, TheCallThatCompletesLastDecides) {
    // The first answer is held until the second call has completed: the first completes last.
    std::atomic<int> calls{0};
    kivo::test::RequestGate firstAnswer;
    server_.get("/api/v1/sdk_configuration", [&](const httplib::Request&, httplib::Response& r) {
        const int n = ++calls;
        if (n == 1) firstAnswer.pass();
        r.set_content(n == 1 ? R"({"result":{"startingPage":"minis"}})"
                             : R"({"result":{"startingPage":"assessments"}})",
                      "application/json");
    });
    auto first = channel_.host().invokeMethod("getResult", fetchMessage());
    ASSERT_TRUE(kivo::test::waitUntil([&] { return firstAnswer.waiting() == 1; }));
    auto second = channel_.host().invokeMethod("getResult", fetchMessage());
    EXPECT_EQ(kivo::test::await(std::move(second)).kind(), MethodResult::Kind::success);
    EXPECT_EQ(container().read(moduleKeysManagerProvider).startingPage, "assessments");
    firstAnswer.open();
    EXPECT_EQ(kivo::test::await(std::move(first)).kind(), MethodResult::Kind::success);
    EXPECT_EQ(container().read(moduleKeysManagerProvider).startingPage, "minis");
}

TEST_F(FetchConfiguration, UsageEventsArePostedAndCountersResetByConfiguration) {
    server_.postFixed("/api/v1/events", 200, "{}");
    ASSERT_EQ(send(QStringLiteral(R"({"apiKey":"k","userId":"","apiBaseUrl":"%1","startingPage":"directory"})")
                       .arg(QString::fromStdString(server_.baseUrl())))
                  .kind(),
              MethodResult::Kind::success);
    auto& usage = container().read(usageDataManagerProvider.notifier());
    usage.incrementAssessmentsStarted();
    usage.incrementAssessmentsStarted();
    usage.incrementWorkoutsCompleted();
    const auto counts = container().read(usageDataManagerProvider);
    EXPECT_EQ(counts.assessmentsStarted, 2);
    EXPECT_EQ(counts.workoutsCompleted, 1);
    // A request is recorded when it arrives and its body once read.
    ASSERT_TRUE(kivo::test::waitUntil([&] {
        const auto all = server_.requests();
        return all.size() == 3 &&
               std::all_of(all.begin(), all.end(), [](const auto& r) { return !r.body.empty(); });
    }));
    std::multiset<std::string> bodies;
    for (const auto& r : server_.requests()) bodies.insert(r.body);
    EXPECT_EQ(bodies.count(R"({"user_id":"","name":"assessment_started","ref_type":null,"ref_id":null,"properties":null})"), 2u);
    EXPECT_EQ(bodies.count(R"({"user_id":"","name":"workout_completed","ref_type":null,"ref_id":null,"properties":null})"), 1u);

    ASSERT_EQ(send(config("directory")).kind(), MethodResult::Kind::success);
    EXPECT_EQ(container().read(usageDataManagerProvider), api::UsageData{});
}

TEST_F(ModuleFixture, CountingWorksWithoutABackend) {
    ASSERT_EQ(send(QStringLiteral(R"({"apiKey":"k","userId":"u","apiBaseUrl":"http://127.0.0.1:1","startingPage":"directory"})")).kind(),
              MethodResult::Kind::success);
    container().read(usageDataManagerProvider.notifier()).incrementAssessmentsSubmitted();
    kivo::test::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(container().read(usageDataManagerProvider).assessmentsSubmitted, 1);
}

// A new configuration arrives while a video downloads into the cache: the module takes it
// (re-keyed, the new page shown) and the download still ends in the cache, whole.
TEST_F(ModuleFixture, ASecondConfigurationWhileADownloadRunsLeavesTheDownloadWhole) {
    QTemporaryDir cacheDir;
    module::ModuleOptions options;
    options.cacheDirectory = cacheDir.path();
    startModule(std::move(options));
    TestServer server;
    server.raw().set_keep_alive_max_count(1);
    kivo::test::RequestGate gate;
    const std::string body = std::string("\0\0\0\x10" "ftypisom\0\0\0\0", 16) + std::string(200000, 'v');
    server.get("/media/held.mp4", [&gate, body](const httplib::Request&, httplib::Response& res) {
        gate.pass();
        res.set_content(body, "video/mp4");
    });
    ASSERT_EQ(send(config("directory")).kind(), MethodResult::Kind::success);
    auto cache = container().read(components::fileCacheProvider);
    const QUrl url(QString::fromStdString(server.baseUrl() + "/media/held.mp4"));
    cache->prefetch(url);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return gate.waiting() == 1; }));

    ASSERT_EQ(send(config("assessments")).kind(), MethodResult::Kind::success);
    EXPECT_EQ(stack(), QStringList{"assessments"});
    gate.open();
    ASSERT_TRUE(kivo::test::waitUntil([&] { return !cache->isDownloading(url); }));
    const auto path = container().read(components::fileCacheProvider)->lookupNow(url);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QFileInfo(*path).size(), static_cast<qint64>(body.size()));
}

// The fault matrix: every endpoint the module calls, against every way a backend fails,
// driven through the demo backend's fault switches. The module runs whole, in a real window,
// with a host on an in-process channel. Each cell must end as its endpoint's rules say: the
// error view, or swallowed; never a crash, a hang or lost answers.
//
// A new endpoint joins with one row of kEndpoints: its method and path, the host message
// that makes the module call it, and the outcome its rules give.

#include "e2e_processes.h"

#include "kivo_module/kivo_module.h"
#include "kivo_module/my_app.h"

#include "kivo_components/common_widgets/media/media_holders.h"

#include "kivo_api/http.h"
#include "platform/channel/in_process_channel.h"
#include "platform/navigation/navigator.h"

#include "closed_port.h"
#include "qt_test_helpers.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using kivo::e2e::DemoBackend;
using kivo::e2e::json;
using kivo::platform::MethodCall;
using kivo::platform::MethodResult;
using kivo::test::waitUntil;

namespace {

// What an endpoint's failure must end in.
enum class Outcome {
    errorView,         // the screen shows the error view ("Something went wrong.")
    swallowedFetch,    // the host's call succeeds, the keys stay, one warning line
    keptAnswers,       // the submission fails, keeps its answers and succeeds on retry
    swallowedEvent,    // the flow goes on and the usage report still counts
};

struct Endpoint {
    const char* name;
    const char* method;
    const char* path;
    // The host message that makes the module call it (the connection keys are added).
    const char* message;
    Outcome outcome;
    // Endpoints without a result only look at the status: a 200 with any body is success.
    bool readsBody;
};

const Endpoint kEndpoints[] = {
    {"configuration", "GET", "/api/v1/sdk_configuration", R"({"fetchConfiguration":true})",
     Outcome::swallowedFetch, true},
    {"assessments", "GET", "/api/v1/assessments", R"({"startingPage":"assessments"})",
     Outcome::errorView, true},
    {"assessment_values", "GET", "/api/v1/assessment_values", R"({"startingPage":"assessments"})",
     Outcome::errorView, true},
    {"assessments_dimensions", "GET", "/api/v1/assessments_dimensions",
     R"({"startingPage":"assessments"})", Outcome::errorView, true},
    {"assessment", "GET", "/api/v1/assessments/13",
     R"({"startingPage":"assessment","assessmentId":13})", Outcome::errorView, true},
    {"submission", "POST", "/api/v1/assessment_values",
     R"({"startingPage":"assessment","assessmentId":13})", Outcome::keptAnswers, false},
    {"events", "POST", "/api/v1/events", R"({"startingPage":"assessment","assessmentId":13})",
     Outcome::swallowedEvent, false},
};

struct Fault {
    const char* name;
    json switches;  // the demo backend's fault switches; null: the connection is refused
};

const Fault kFaults[] = {
    {"status_4xx", {{"status", 400}}},
    {"status_5xx", {{"status", 503}}},
    {"invalid_json", {{"body", "<html>not json"}}},
    {"truncated", {{"truncate", true}, {"close", true}}},
    {"trickle", {{"trickle_ms", 200}}},
    {"refused", nullptr},
};

// Short enough for a test, long enough for a loopback answer under the sanitizers.
constexpr std::chrono::milliseconds kTestDeadline{2500};

struct Cell {
    const Endpoint* endpoint;
    const Fault* fault;
};
void PrintTo(const Cell& c, std::ostream* os) { *os << c.endpoint->name << " x " << c.fault->name; }

std::vector<Cell> allCells() {
    std::vector<Cell> cells;
    for (const auto& e : kEndpoints)
        for (const auto& f : kFaults) cells.push_back({&e, &f});
    return cells;
}

// Log lines of the module, for the fetch branch's warning and the key check.
std::mutex logMutex;
std::vector<std::string> logLines;
QtMessageHandler previousHandler = nullptr;
void keepLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        std::lock_guard lock(logMutex);
        logLines.push_back(message.toStdString());
    }
    if (previousHandler) previousHandler(type, context, message);
}

QCoro::Task<MethodResult> recordCall(std::vector<MethodCall>* calls, MethodCall call) {
    calls->push_back(std::move(call));
    co_return MethodResult::success();
}

class FaultMatrix : public ::testing::TestWithParam<Cell> {
protected:
    void SetUp() override {
        kivo::api::setDefaultRequestLimits({.deadline = kTestDeadline});
        {
            std::lock_guard lock(logMutex);
            logLines.clear();
        }
        previousHandler = qInstallMessageHandler(keepLog);
        ASSERT_TRUE(db_.isValid());
        ASSERT_TRUE(backend_.start({"--db", db_.filePath("demo.sqlite")})) << backend_.error().toStdString();
        channel_.host().setMethodCallHandler(
            [this](MethodCall call) { return recordCall(&hostCalls_, std::move(call)); });
        kivo::module::ModuleOptions options;
        options.overrides.push_back(
            kivo::components::mediaCacheDirectoryProvider.overrideWithValue(cache_.path()));
        module_ = std::make_unique<kivo::module::KivoModule>(channel_.module(), std::move(options));
        ASSERT_NE(module_->window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(module_->window(), kivo::test::scaledMs(5000)));
    }
    void TearDown() override {
        // Whatever the cell did: the key never in a log line, never on a media request.
        {
            std::lock_guard lock(logMutex);
            for (const auto& line : logLines)
                EXPECT_EQ(line.find(kKey), std::string::npos) << "the key in a log line: " << line;
            logLines.clear();
        }
        if (auto log = backend_.log())
            for (const auto& r : *log)
                if (r.value("path", "").rfind("/media/", 0) == 0)
                    for (const auto& h : r.value("headers", json::array()))
                        EXPECT_NE(QString::fromStdString(h.value("name", "")).toLower(),
                                  QStringLiteral("authorization"))
                            << r.dump();
        module_.reset();
        kivo::test::spin(std::chrono::milliseconds(20));
        qInstallMessageHandler(previousHandler);
        kivo::api::setDefaultRequestLimits({});
    }

    const Endpoint& endpoint() const { return *GetParam().endpoint; }
    const Fault& fault() const { return *GetParam().fault; }
    bool refused() const { return fault().switches.is_null(); }

    // Switches the cell's fault on (a refused connection is the base URL's business).
    void injectFault() {
        if (refused()) return;
        json body = fault().switches;
        body["path"] = endpoint().path;
        body["method"] = endpoint().method;
        ASSERT_TRUE(backend_.post("/__control/fault", body)) << "the backend refused the fault";
    }

    json message(const std::string& baseUrl) const {
        json m = json::parse(endpoint().message);
        m["apiKey"] = kKey;
        m["userId"] = "demo-user";
        m["apiBaseUrl"] = baseUrl;
        return m;
    }

    kivo::platform::MethodReply send(const json& m) {
        return kivo::test::await(channel_.host().invokeMethod(QStringLiteral("getResult"),
                                                              QString::fromStdString(m.dump())));
    }

    QQuickItem* find(const QString& name) const { return findIn(module_->window()->contentItem(), name); }
    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (item->objectName() == name && item->isVisible()) return item;
        for (auto* child : item->childItems())
            if (auto* found = findIn(child, name)) return found;
        return nullptr;
    }
    bool waitVisible(const QString& name, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return waitUntil([&] {
            auto* item = find(name);
            return item && item->width() > 0;
        }, timeout);
    }
    static QPointF centreOf(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }
    // Taps once the item is shown and has stopped moving inside the window: a page slides
    // in slower under the sanitizers than any fixed wait.
    void tap(const QString& name) {
        QQuickItem* item = nullptr;
        waitUntil([&] { return (item = find(name)) != nullptr; });
        ASSERT_NE(item, nullptr) << name.toStdString();
        // A navigator view holds input back while a route enters; the item's place is taken
        // once its page has slid in and it has stopped moving.
        waitUntil([&] {
            QQuickItem* guard = find(QStringLiteral("navigatorInputGuard"));
            return !guard || !guard->property("enabled").toBool();
        });
        QPointF last(-1e9, -1e9);
        const QQuickWindow* window = module_->window();
        ASSERT_TRUE(waitUntil([&] {
            const QPointF now = centreOf(item);
            const bool still = now == last;
            last = now;
            if (!still) kivo::test::spin(std::chrono::milliseconds(30));
            return still && QRectF(0, 0, window->width(), window->height()).contains(now);
        })) << name.toStdString() << " never came to rest";
        QTest::mouseClick(module_->window(), Qt::LeftButton, Qt::NoModifier, centreOf(item).toPoint());
        kivo::test::spin(std::chrono::milliseconds(50));
    }

    // Requests of the backend's log to the cell's endpoint.
    json requestsToEndpoint() const {
        json out = json::array();
        if (auto log = backend_.log())
            for (const auto& r : *log)
                if (r.value("path", "") == endpoint().path && r.value("method", "") == endpoint().method)
                    out.push_back(r);
        return out;
    }

    void expectErrorView();
    void expectSwallowedFetch();
    void expectKeptAnswers();
    void expectSwallowedEvent();

    static constexpr const char* kKey = "demo-key";
    // Where nothing listens, for the refused cells: bound for the test's life.
    kivo::test::ClosedPort gone_;
    QTemporaryDir db_;
    QTemporaryDir cache_;
    DemoBackend backend_;
    kivo::platform::InProcessChannel channel_;
    std::vector<MethodCall> hostCalls_;
    std::unique_ptr<kivo::module::KivoModule> module_;
};

void FaultMatrix::expectErrorView() {
    injectFault();
    const std::string base =
        refused() ? gone_.baseUrl() : backend_.baseUrl().toStdString();
    ASSERT_TRUE(send(message(base)).isSuccess());
    ASSERT_TRUE(waitVisible(QStringLiteral("errorScreen"))) << "no error view";
    EXPECT_EQ(find(QStringLiteral("errorScreenText"))->property("text").toString(),
              QStringLiteral("Something went wrong."));
    if (!refused()) EXPECT_FALSE(requestsToEndpoint().empty());
    // The module still answers its host.
    EXPECT_TRUE(send(json::parse(R"({"startingPage":"splash-page"})")).isSuccess());
}

void FaultMatrix::expectSwallowedFetch() {
    injectFault();
    const std::string base =
        refused() ? gone_.baseUrl() : backend_.baseUrl().toStdString();
    const QStringList before = module_->app().navigator()->routeNames();
    const auto reply = send(message(base));
    EXPECT_TRUE(reply.isSuccess()) << reply.toString().toStdString();
    EXPECT_EQ(reply.result(), std::nullopt);  // {"result":null}, as for a fetch that worked
    // A later call, which the module does not take, is answered after anything the failed
    // fetch could still have set off: the pages are as they were.
    kivo::test::await(channel_.host().invokeMethod(QStringLiteral("openEverything"), QString()));
    EXPECT_EQ(module_->app().navigator()->routeNames(), before);
    std::lock_guard lock(logMutex);
    int warnings = 0;
    for (const auto& line : logLines) warnings += line.find("configuration fetch") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

void FaultMatrix::expectKeptAnswers() {
    const std::string base = backend_.baseUrl().toStdString();
    ASSERT_TRUE(send(message(base)).isSuccess());
    ASSERT_TRUE(waitVisible(QStringLiteral("inputActionButton")));
    tap(QStringLiteral("choice2"));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("inputActionButton"))->isEnabled(); }));

    injectFault();
    if (refused()) backend_.stop();
    tap(QStringLiteral("inputActionButton"));
    const bool failureExpected = endpoint().readsBody || std::string(fault().name) != "invalid_json";
    if (failureExpected) {
        // The failure comes back: the button is offered again, the answer still chosen.
        ASSERT_TRUE(waitUntil([&] {
            auto* b = find(QStringLiteral("inputActionButton"));
            return b && b->isEnabled() && (refused() || !requestsToEndpoint().empty());
        }, std::chrono::seconds(20)))
            << "the failed submission did not come back";
        EXPECT_EQ(find(QStringLiteral("assessmentAllDone")), nullptr);
        if (refused())
            ASSERT_TRUE(backend_.restart());
        else
            ASSERT_TRUE(backend_.post("/__control/faults", nullptr, "DELETE"));
        tap(QStringLiteral("inputActionButton"));
    }
    ASSERT_TRUE(waitVisible(QStringLiteral("assessmentAllDone"))) << "the retry did not succeed";
    // The answer that reached the backend is the one chosen before the failure (a 200 with
    // any body counts as delivered for an endpoint that reads only the status).
    int stored = 0;
    for (const auto& r : requestsToEndpoint())
        if (r.value("status", 0) == 200 && (!failureExpected || !r.value("fault", false))) {
            ++stored;
            EXPECT_NE(r.value("body", "").find(R"("13":)"), std::string::npos) << r.dump();
        }
    EXPECT_EQ(stored, 1);
}

void FaultMatrix::expectSwallowedEvent() {
    injectFault();
    const std::string base =
        refused() ? gone_.baseUrl() : backend_.baseUrl().toStdString();
    ASSERT_TRUE(send(message(base)).isSuccess());
    // The page is there (or, with nothing listening at all, its own error view)...
    const QString page = refused() ? QStringLiteral("errorScreenGoBack") : QStringLiteral("assessmentBack");
    ASSERT_TRUE(waitVisible(page));
    if (!refused()) {
        ASSERT_TRUE(waitUntil([&] { return !requestsToEndpoint().empty(); }, std::chrono::seconds(20)));
        kivo::test::spin(kTestDeadline);  // the trickled post runs into its deadline meanwhile
    }
    // ...and closing it still reports the started assessment to the host.
    tap(page);
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(hostCalls_.begin(), hostCalls_.end(),
                           [](const MethodCall& c) { return c.method == "receiveResult"; });
    }));
    const auto report = std::find_if(hostCalls_.begin(), hostCalls_.end(),
                                     [](const MethodCall& c) { return c.method == "receiveResult"; });
    ASSERT_NE(report->arguments.text(), nullptr);
    EXPECT_EQ(json::parse(report->arguments.text()->toStdString()).value("assessmentsStarted", -1), 1);
}

TEST_P(FaultMatrix, EndsAsTheEndpointsRulesSay) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display: run under xvfb-run -a";
    switch (endpoint().outcome) {
        case Outcome::errorView: expectErrorView(); break;
        case Outcome::swallowedFetch: expectSwallowedFetch(); break;
        case Outcome::keptAnswers: expectKeptAnswers(); break;
        case Outcome::swallowedEvent: expectSwallowedEvent(); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, ::testing::ValuesIn(allCells()),
                         [](const auto& info) {
                             return std::string(info.param.endpoint->name) + "_" + info.param.fault->name;
                         });

}  // namespace

// The series flow: the run of AssessmentSeries as a table (no window needed), its one
// submission against a real server on 127.0.0.1, a screen that goes while the submission
// runs, and the screens in a real window (under xvfb-run -a) answered to the completion
// dialog, with screenshots in <build>/screenshots/series-*.png.
#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/features/assessment_series/assessment_series.h"
#include "kivo_components/features/assessments/assessments_providers.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"
#include "kivo_components/services/assessments_repository_provider.h"
#include "platform/media/media_backend.h"
#include "support/quick_fixture.h"

#include "kivo_api/kivo_api.h"
#include "state/qml_bridge.h"

#include "qt_test_helpers.h"
#include "test_server.h"
#include "wire_json.h"
#include "support/module_keys_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

using namespace kivo::components;
using kivo::api::ordered_json;
using kivo::state::Container;
using kivo::test::QuickFixture;
using kivo::test::waitUntil;
using namespace std::chrono_literals;

namespace {

const QString kBackend = kivo::platform::selectMediaBackend();

constexpr std::int64_t kSerie = 7;
constexpr std::int64_t kEmptySerie = 8;

using kivo::test::wire::envelope;

ordered_json value(std::int64_t id, std::int64_t assessment, std::string description, std::string v) {
    return kivo::test::wire::assessmentValue(id, assessment, description, v);
}

ordered_json assessment(std::int64_t id, std::string label, std::string type, bool bilateral,
                        std::vector<ordered_json> values) {
    return kivo::test::wire::assessment({.id = id, .label = label, .type = type, .seriesId = kSerie,
                                         .description = label + ".", .values = values, .bilateral = bilateral,
                                         .thumbnail = "", .video = ""});
}

// The backend of a series of three: multiple choice, a two-sided discrete slider and a
// drop-down, and a second series without assessments. Submissions answer with the scripted
// statuses (200 once they run out), each after `submitDelay`.
class Backend {
public:
    Backend() {
        server.raw().set_keep_alive_max_count(1);
        server.get("/api/v1/assessments", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(envelope(ordered_json::array(
                                {assessment(11, "Deep Squat", "Multiple Choice", false,
                                            {value(1, 11, "Full depth", "3"), value(2, 11, "Half way", "2"),
                                             value(3, 11, "Barely", "1")}),
                                 assessment(12, "Ankle Mobility", "Discrete slider", true,
                                            {value(4, 12, "0 cm", "a"), value(5, 12, "3 cm", "b"),
                                             value(6, 12, "6 cm", "c"), value(7, 12, "9 cm", "d"),
                                             value(8, 12, "12 cm", "e")}),
                                 assessment(13, "Hip Hinge", "Drop-down", false,
                                            {value(9, 13, "Flat back", "good"), value(10, 13, "Rounded", "poor")})})),
                            "application/json");
        });
        const std::string base = server.baseUrl();
        server.get("/media/.*", [](const httplib::Request&, httplib::Response& res) {
            QFile file(QStringLiteral(":/Kivo/assets/assessments_thumbnail.png"));
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            res.set_content(std::string(bytes.constData(), std::size_t(bytes.size())), "image/png");
        });
        server.get("/api/v1/assessments_dimensions", [base](const httplib::Request&, httplib::Response& res) {
            const ordered_json series = ordered_json::array(
                {{{"id", kSerie}, {"name", "Lower Body"}, {"order", 1}, {"description", "Three quick tests."},
                  {"thumbnail_url", base + "/media/lower.png"}},
                 {{"id", kEmptySerie}, {"name", "Coming Soon"}, {"order", 2}, {"description", "Nothing yet."},
                  {"thumbnail_url", ""}}});
            res.set_content(envelope({{"assessment_series", ordered_json::array()},
                                      {"assessment_categories",
                                       ordered_json::array({{{"id", 1}, {"name", "Mobility"}, {"order", 1},
                                                             {"assessment_series", series}}})}}),
                            "application/json");
        });
        server.get("/api/v1/assessment_values", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard l(m_);
            res.set_content(envelope(userValues_), "application/json");
        });
        server.post("/api/v1/assessment_values", [this](const httplib::Request&, httplib::Response& res) {
            int status = 200;
            std::chrono::milliseconds delay;
            {
                std::lock_guard l(m_);
                if (!statuses_.empty()) {
                    status = statuses_.front();
                    statuses_.pop_front();
                }
                delay = submitDelay_;
            }
            std::this_thread::sleep_for(delay);
            res.status = status;
            if (status == 200) {
                std::lock_guard l(m_);
                userValues_.push_back({{"id", 1}, {"user_id", "user-1"}, {"kivo_user_id", 1}, {"partner_id", 1},
                                       {"assessment_id", 11}, {"value", "3"}});
                res.set_content("{}", "application/json");
            } else {
                res.set_content("down", "text/plain");
            }
        });
        server.postFixed("/api/v1/events", 200, "{}");
    }

    void script(std::deque<int> statuses, std::chrono::milliseconds delay = 0ms) {
        std::lock_guard l(m_);
        statuses_ = std::move(statuses);
        submitDelay_ = delay;
    }

    std::vector<std::string> submissions() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (r.method == "POST" && r.path == "/api/v1/assessment_values") out.push_back(r.body);
        return out;
    }
    int catalogueFetches() const {
        int n = 0;
        for (const auto& r : server.requests()) n += r.method == "GET" && r.path == "/api/v1/assessments";
        return n;
    }

    ModuleKeys keys() const {
        ModuleKeys k = kivo::test::moduleKeys(server.baseUrl(), "assessments");
        return k;
    }

    std::unique_ptr<Container> container(std::vector<kivo::state::Override> extra = {}) const {
        std::vector<kivo::state::Override> overrides = {
            assessmentsRepositoryProvider.overrideWithValue(std::make_shared<const kivo::assessments::AssessmentsRepository>(
                std::make_shared<kivo::api::KivoApi>("key", server.baseUrl()))),
        };
        for (auto& o : extra) overrides.push_back(std::move(o));
        auto c = std::make_unique<Container>(std::move(overrides));
        c->read(moduleKeysManagerProvider.notifier()).setState(keys());
        return c;
    }

    kivo::test::TestServer server;

private:
    mutable std::mutex m_;
    std::deque<int> statuses_;
    std::chrono::milliseconds submitDelay_{0};
    ordered_json userValues_ = ordered_json::array();
};

// The list loaded and kept alive, as the list screen below the series screen does.
kivo::state::Subscription loadList(Container& c) {
    auto keep = c.listen(assessmentsProvider, [](const auto&, const auto&) {});
    kivo::test::await(c.future(assessmentsProvider));
    return keep;
}

// ---- the run, as a table ---------------------------------------------------------------------

struct Step {
    std::string event;  // "report X", "action" (Continue / Complete), "back"
    std::int64_t number;
    std::map<std::string, std::string> answers;
    std::string answer;
    FormSubmissionStatus status = FormSubmissionStatus::initial;
    std::string actionText = "Continue";
};

void run(Container& c, const std::vector<Step>& steps) {
    auto series = c.notifierHandle(assessmentSeriesProvider(kSerie).notifier());
    for (const auto& s : steps) {
        if (s.event.rfind("report ", 0) == 0) {
            series->addAnswer(s.event.substr(7));
        } else if (s.event == "action") {
            kivo::test::await(series->pressAction());
        } else {
            ASSERT_EQ(s.event, "back");
            series->setPreviousAssessment();
        }
        const auto st = c.read(assessmentSeriesProvider(kSerie));
        EXPECT_EQ(st.currentNumberQuestion, s.number) << s.event;
        EXPECT_EQ(st.currentAssessment.id, 10 + s.number) << s.event;
        EXPECT_EQ(st.answers, s.answers) << s.event;
        EXPECT_EQ(st.currentAnswerQuestion, s.answer) << s.event;
        EXPECT_EQ(st.status, s.status) << s.event;
        EXPECT_EQ(seriesActionText(st.currentNumberQuestion, st.totalQuestions).toStdString(), s.actionText)
            << s.event;
    }
}

TEST(AssessmentSeriesRun, AnswersMoveForwardBackAndSubmitOnceWithARetryAfterAFailure) {
    Backend backend;
    backend.script({500});
    auto c = backend.container();
    auto list = loadList(*c);
    auto keep = c->listen(assessmentSeriesProvider(kSerie), [](const auto&, const auto&) {});

    const auto start = c->read(assessmentSeriesProvider(kSerie));
    EXPECT_EQ(start.totalQuestions, 3);
    EXPECT_EQ(start.assessmentInfo.name, "Lower Body");
    EXPECT_EQ(start.assessmentsSerie.size(), 3u);
    EXPECT_EQ(start.currentNumberQuestion, 1);
    EXPECT_TRUE(start.answers.empty());
    EXPECT_TRUE(seriesBackCloses(start.currentNumberQuestion));  // back on 1 closes
    const int fetchesBefore = backend.catalogueFetches();

    using S = FormSubmissionStatus;
    run(*c, {
                {"action", 1, {}, ""},                                   // no answer: nothing
                {"back", 1, {}, ""},                                     // question 1: the screen's to close
                {"report 3", 1, {{"11", "3"}}, "3"},
                {"report 2", 1, {{"11", "2"}}, "2"},                     // replaced
                {"action", 2, {{"11", "2"}}, ""},                        // Continue
                {"report c", 2, {{"11", "2"}, {"12", "c"}}, "c"},        // two-sided: one answer
                {"back", 1, {{"11", "2"}}, "2"},                         // the answer of 2 dropped
                {"action", 2, {{"11", "2"}}, ""},                        // 2 again, unanswered
                {"report d", 2, {{"11", "2"}, {"12", "d"}}, "d"},
                {"action", 3, {{"11", "2"}, {"12", "d"}}, "", S::initial, "Complete"},
                {"back", 2, {{"11", "2"}, {"12", "d"}}, "d"},            // from an unanswered 3
                {"action", 3, {{"11", "2"}, {"12", "d"}}, "", S::initial, "Complete"},
                {"action", 3, {{"11", "2"}, {"12", "d"}}, "", S::initial, "Complete"},  // no answer
                {"report good", 3, {{"11", "2"}, {"12", "d"}, {"13", "good"}}, "good", S::initial, "Complete"},
                {"action", 3, {{"11", "2"}, {"12", "d"}, {"13", "good"}}, "good", S::failure, "Complete"},
            });
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 0);
    EXPECT_EQ(backend.catalogueFetches(), fetchesBefore);  // nothing refreshed after a failure

    run(*c, {{"action", 3, {{"11", "2"}, {"12", "d"}, {"13", "good"}}, "good", S::success, "Complete"}});
    const std::string body = R"([{"user_id":"user-1","assessment_values":{"11":"2","12":"d","13":"good"}}])";
    EXPECT_EQ(backend.submissions(), (std::vector<std::string>{body, body}));  // the failure, the retry
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 1);
    // The list was invalidated and fetched again; the series is now complete.
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c->read(assessmentsProvider);
        return v.hasData() && !v.isLoading() && v.dataOrNull()->front().assessmentInfos.front().isComplete;
    }));
    EXPECT_GT(backend.catalogueFetches(), fetchesBefore);

    // A successful run sends nothing more.
    kivo::test::await(c->notifierHandle(assessmentSeriesProvider(kSerie).notifier())->submitAnswers());
    EXPECT_EQ(backend.submissions().size(), 2u);
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 1);
}

TEST(AssessmentSeriesRun, ASecondRunStartsAtQuestionOneAndAMissingSeriesHasNoQuestions) {
    Backend backend;
    auto c = backend.container();
    auto list = loadList(*c);
    {
        auto keep = c->listen(assessmentSeriesProvider(kSerie), [](const auto&, const auto&) {});
        auto series = c->notifierHandle(assessmentSeriesProvider(kSerie).notifier());
        series->addAnswer(std::string("3"));
        series->setNextAssessment();
        ASSERT_EQ(c->read(assessmentSeriesProvider(kSerie)).currentNumberQuestion, 2);
        series->addAnswer(std::nullopt);  // a missing value does nothing
        EXPECT_EQ(c->read(assessmentSeriesProvider(kSerie)).currentAnswerQuestion, "");
    }
    waitUntil([&] { return !c->exists(assessmentSeriesProvider(kSerie)); }, 2s);
    EXPECT_FALSE(c->exists(assessmentSeriesProvider(kSerie)));
    const auto again = c->read(assessmentSeriesProvider(kSerie));
    EXPECT_EQ(again.currentNumberQuestion, 1);
    EXPECT_TRUE(again.answers.empty());

    for (std::int64_t serie : {kEmptySerie, std::int64_t{99}}) {
        auto keep = c->listen(assessmentSeriesProvider(serie), [](const auto&, const auto&) {});
        auto series = c->notifierHandle(assessmentSeriesProvider(serie).notifier());
        EXPECT_EQ(c->read(assessmentSeriesProvider(serie)).totalQuestions, 0) << serie;
        series->addAnswer(std::string("x"));
        series->setNextAssessment();
        kivo::test::await(series->pressAction());
        kivo::test::await(series->submitAnswers());
        const auto st = c->read(assessmentSeriesProvider(serie));
        EXPECT_TRUE(st.answers.empty()) << serie;
        EXPECT_EQ(st.status, FormSubmissionStatus::initial) << serie;
    }
    EXPECT_TRUE(backend.submissions().empty());
}

TEST(AssessmentSeriesRun, WithoutTheListAliveTheRunHasNoQuestionsAndFetchesNothing) {
    Backend backend;
    auto c = backend.container();
    auto keep = c->listen(assessmentSeriesProvider(kSerie), [](const auto&, const auto&) {});
    EXPECT_EQ(c->read(assessmentSeriesProvider(kSerie)).totalQuestions, 0);
    kivo::test::spin(100ms);
    EXPECT_EQ(backend.catalogueFetches(), 0);
}

TEST(AssessmentSeriesRun, LeavingWhileTheSubmissionRunsStillRefreshesTheListAndCounts) {
    Backend backend;
    backend.script({200}, 400ms);
    auto c = backend.container();
    auto list = loadList(*c);
    const int fetchesBefore = backend.catalogueFetches();
    std::optional<QCoro::Task<>> submitting;
    {
        auto keep = c->listen(assessmentSeriesProvider(kSerie), [](const auto&, const auto&) {});
        auto series = c->notifierHandle(assessmentSeriesProvider(kSerie).notifier());
        for (const char* answer : {"3", "b", "good"}) {
            series->addAnswer(std::string(answer));
            series->setNextAssessment();
        }
        submitting.emplace(series->pressAction());
        EXPECT_EQ(c->read(assessmentSeriesProvider(kSerie)).status, FormSubmissionStatus::inProgress);
    }
    // The screen is gone: the run is disposed while the request is on its way.
    ASSERT_TRUE(waitUntil([&] { return !c->exists(assessmentSeriesProvider(kSerie)); }, 2s));
    kivo::test::await(std::move(*submitting));
    EXPECT_EQ(backend.submissions().size(), 1u);
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 1);
    ASSERT_TRUE(waitUntil([&] { return backend.catalogueFetches() > fetchesBefore; }));
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c->read(assessmentsProvider);
        return v.hasData() && !v.isLoading();
    }));
}

// ---- the screens -----------------------------------------------------------------------------

class SeriesScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cacheDir.isValid());
        c = backend.container({mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path()),
                               navigatorProvider.overrideWithValue(&nav),
                               closeModuleProvider.overrideWithValue(CloseModule{[this] { ++closes; }})});
        kivo::state::setContextContainer(f.engine().rootContext(), c.get());
    }

    // The list, then the series on top of it (as a tap on its entry opens it).
    void openSeries(std::int64_t serie) {
        nav.push(assessmentsRoute());
        ASSERT_TRUE(f.loadQml("import QtQuick\nimport Kivo\nNavigatorView { navigator: KivoShell.navigator }"))
            << f.errors().toStdString();
        ASSERT_TRUE(waitUntil([this] { return visible("assessmentsContentList"); }));
        nav.push(assessmentSeriesRoute(serie));
        ASSERT_TRUE(waitUntil([this] { return visible("assessmentSeriesPage"); }));
        ASSERT_TRUE(f.waitForEntrances());  // the page has slid in
    }

    bool visible(const QString& name) {
        QQuickItem* i = f.find(name);
        return i && i->isVisible();
    }
    // The leave dialog has faded in (it fades slower under the sanitizers than any fixed wait).
    bool dialogShown() {
        QQuickItem* card = f.find("kivoDialogCard");
        for (QQuickItem* i = card; i; i = i->parentItem())
            if (!i->isVisible() || i->opacity() < 1) return false;
        return card != nullptr;
    }
    QString text(const QString& name) {
        QQuickItem* i = f.find(name);
        return i ? i->property("text").toString() : QStringLiteral("<none>");
    }
    QQuickItem* inRoute(const QString& route, const QString& name) {
        QQuickItem* r = f.find("route-" + route);
        return r ? findIn(r, name) : nullptr;
    }
    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* hit = findIn(child, name)) return hit;
        return nullptr;
    }
    QString title() {
        QQuickItem* t = inRoute("assessment-series", "seriesQuestionTitle");
        return t ? t->property("text").toString() : QString();
    }
    bool actionEnabled() {
        QQuickItem* b = inRoute("assessment-series", "inputActionButton");
        return b && b->isVisible() && b->isEnabled();
    }
    // Waits for the control (the next question slides in slower under load than any fixed wait).
    QQuickItem* steady(const QString& name) {
        QQuickItem* i = nullptr;
        waitUntil([&] {
            i = inRoute("assessment-series", name);
            return i && i->isVisible() && i->isEnabled();
        }, 5s);
        if (i) f.waitSteady(i);
        return i;
    }
    void press(const QString& name) {
        QQuickItem* i = steady(name);
        ASSERT_TRUE(i) << name.toStdString();
        // A finger's tap: down for a moment, then up.
        f.waitForEntrances();
        const QPoint p = f.centreOf(i).toPoint();
        QTest::mousePress(&f.view(), Qt::LeftButton, Qt::NoModifier, p);
        f.settle(150ms);
        QTest::mouseRelease(&f.view(), Qt::LeftButton, Qt::NoModifier, p);
        f.settle(250ms);
    }
    void slideTo(double v) {
        QQuickItem* control = steady("customSliderControl");
        ASSERT_TRUE(control);
        f.waitForEntrances();
        const double lp = control->property("leftPadding").toDouble();
        const double aw = control->property("availableWidth").toDouble();
        const double lo = control->property("from").toDouble(), hi = control->property("to").toDouble();
        const QPoint p = control->mapToScene(QPointF(lp + (v - lo) / (hi - lo) * aw, control->height() / 2)).toPoint();
        QTest::mousePress(&f.view(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(&f.view(), Qt::LeftButton, Qt::NoModifier, p, 20);
        f.settle(150ms);
    }
    AssessmentSeriesState run() { return c->read(assessmentSeriesProvider(kSerie)); }

    Backend backend;
    QTemporaryDir cacheDir;
    kivo::platform::Navigator nav;
    std::unique_ptr<Container> c;
    int closes = 0;
    QuickFixture f;
};

TEST_F(SeriesScreen, ThreeQuestionsAnsweredToTheCompletionDialogAndBackToTheList) {
    backend.script({200}, 600ms);
    openSeries(kSerie);
    EXPECT_EQ(title(), "QUESTION 1/3");
    EXPECT_EQ(text("seriesQuestion"), "Deep Squat");
    EXPECT_FALSE(actionEnabled());
    EXPECT_EQ(inRoute("assessment-series", "inputActionButton")->property("text").toString(), "Continue");
    f.grab("series-1-unanswered");

    press("choice0");  // multiple choice: "Full depth"
    EXPECT_EQ(run().currentAnswerQuestion, "3");
    EXPECT_TRUE(actionEnabled());
    f.settle(400ms);
    f.grab("series-1-answered");
    press("inputActionButton");
    EXPECT_EQ(title(), "QUESTION 2/3");
    EXPECT_FALSE(actionEnabled());

    slideTo(3);  // the discrete slider, one answer although the test is two-sided
    EXPECT_EQ(run().currentAnswerQuestion, "c");
    EXPECT_TRUE(actionEnabled());
    f.settle(400ms);
    f.grab("series-2-answered");

    // Back to 1: its answer is shown again (multiple choice restores it) and 2's is gone.
    press("seriesBackButton");
    EXPECT_EQ(title(), "QUESTION 1/3");
    EXPECT_TRUE(actionEnabled());
    QQuickItem* choices = inRoute("assessment-series", "multipleChoiceValues");
    ASSERT_TRUE(choices);
    EXPECT_EQ(choices->property("currentValue").toString(), "3");
    EXPECT_EQ(run().answers, (std::map<std::string, std::string>{{"11", "3"}}));
    press("inputActionButton");
    EXPECT_EQ(title(), "QUESTION 2/3");
    EXPECT_FALSE(actionEnabled());
    // A fresh slider: back at the first value.
    EXPECT_EQ(inRoute("assessment-series", "discreteSliderValues")->property("currentSliderValue").toDouble(), 1);
    slideTo(5);
    press("inputActionButton");

    EXPECT_EQ(title(), "QUESTION 3/3");
    EXPECT_EQ(inRoute("assessment-series", "inputActionButton")->property("text").toString(), "Complete");
    press("expansionPanelHeader0");
    f.settle(300ms);
    EXPECT_EQ(run().currentAnswerQuestion, "good");
    f.grab("series-3-answered");

    press("inputActionButton");
    // The spinner while the one request runs.
    EXPECT_TRUE(inRoute("assessment-series", "inputSpinner")->isVisible());
    EXPECT_FALSE(inRoute("assessment-series", "inputActionButton")->isVisible());
    f.grab("series-3-submitting");

    ASSERT_TRUE(waitUntil([this] { return nav.routeNames().size() == 3; }, 10s));
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment-series", "assessment-series-complete"}));
    EXPECT_EQ(backend.submissions(),
              std::vector<std::string>{R"([{"user_id":"user-1","assessment_values":{"11":"3","12":"e","13":"good"}}])"});
    EXPECT_EQ(c->read(usageDataManagerProvider).assessmentsSubmitted, 1);
    f.settle(400ms);
    EXPECT_EQ(text("seriesCompleteName"), "LOWER BODY");
    EXPECT_EQ(text("seriesCompleteTitle"), "Complete");
    // The list behind refreshed: the series is complete now.
    ASSERT_TRUE(waitUntil([this] { return text("assessmentCounter").startsWith("1/"); }, 10s))
        << text("assessmentCounter").toStdString();
    f.grab("series-complete");

    f.tap(f.find("seriesSeeAll"));
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames() == QStringList{"assessments"}; }));
    EXPECT_EQ(closes, 0);
}

// Back and forth: what a control shows is the answer the run keeps, so "Continue" and the
// control always agree.
TEST_F(SeriesScreen, BackAndForthShowsTheKeptAnswerInEveryControl) {
    openSeries(kSerie);
    press("choice1");  // "Half way"
    press("inputActionButton");
    slideTo(3);
    EXPECT_EQ(run().currentAnswerQuestion, "c");
    press("inputActionButton");
    EXPECT_EQ(title(), "QUESTION 3/3");
    press("expansionPanelHeader1");  // "Rounded"
    f.settle(300ms);
    EXPECT_EQ(run().currentAnswerQuestion, "poor");

    // Back from an answered question 3 drops its answer; question 2 shows its own.
    press("seriesBackButton");
    EXPECT_EQ(title(), "QUESTION 2/3");
    EXPECT_EQ(run().currentAnswerQuestion, "c");
    EXPECT_TRUE(actionEnabled());
    QQuickItem* slider = inRoute("assessment-series", "discreteSliderValues");
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->property("currentSliderValue").toDouble(), 3);
    EXPECT_EQ(text("discreteSliderDescription"), "6 cm");
    f.grab("series-back-2-kept");

    // Forward to the unanswered 3 and back again: 2 still shows "c"; 3 shows nothing.
    press("inputActionButton");
    EXPECT_EQ(title(), "QUESTION 3/3");
    EXPECT_FALSE(actionEnabled());
    EXPECT_EQ(inRoute("assessment-series", "dropDownValues")->property("selectedValue").toString(), "");
    press("seriesBackButton");
    EXPECT_EQ(inRoute("assessment-series", "discreteSliderValues")->property("currentSliderValue").toDouble(), 3);

    // Back to 1 drops 2's answer; 1 shows its choice; forward, 2 starts afresh.
    press("seriesBackButton");
    EXPECT_EQ(title(), "QUESTION 1/3");
    EXPECT_TRUE(actionEnabled());
    EXPECT_EQ(inRoute("assessment-series", "multipleChoiceValues")->property("currentValue").toString(), "2");
    press("inputActionButton");
    EXPECT_FALSE(actionEnabled());
    EXPECT_EQ(inRoute("assessment-series", "discreteSliderValues")->property("currentSliderValue").toDouble(), 1);
}

TEST_F(SeriesScreen, BackOnTheFirstQuestionClosesAndTheLeaveDialogAsksFirst) {
    openSeries(kSerie);
    press("seriesCloseButton");
    ASSERT_TRUE(waitUntil([this] { return dialogShown(); }));
    EXPECT_EQ(text("alertTitle"), "Leave without finishing?");
    EXPECT_EQ(text("alertContent"), "If you leave now, your responses won't be saved.");
    f.grab("series-leave-dialog");
    f.tap(f.find("alertConfirm"));  // "Stay and Finish"
    ASSERT_TRUE(waitUntil([this] { return !visible("kivoDialogCard"); }));
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment-series"}));

    press("seriesCloseButton");
    ASSERT_TRUE(waitUntil([this] { return dialogShown(); }));
    f.tap(f.find("alertCancel"));  // "Leave Anyway"
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames() == QStringList{"assessments"}; }));
    // The run is discarded with the screen.
    ASSERT_TRUE(waitUntil([this] { return !c->exists(assessmentSeriesProvider(kSerie)); }));

    nav.push(assessmentSeriesRoute(kSerie));
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames().size() == 2; }));
    ASSERT_TRUE(waitUntil([this] { return !title().isEmpty(); }));
    press("seriesBackButton");  // question 1: closes at once
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames() == QStringList{"assessments"}; }));
    EXPECT_TRUE(backend.submissions().empty());
}

TEST_F(SeriesScreen, ASeriesWithoutQuestionsSaysSoAndGoesBack) {
    openSeries(kEmptySerie);
    EXPECT_TRUE(inRoute("assessment-series", "seriesEmpty")->isVisible());
    EXPECT_FALSE(inRoute("assessment-series", "seriesInputContent")->isVisible());
    f.grab("series-empty");
    press("seriesEmptyBack");
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames() == QStringList{"assessments"}; }));
}

TEST_F(SeriesScreen, LeavingWhileSubmittingDoesNotCrashAndTheListStillRefreshes) {
    backend.script({200}, 3000ms);
    openSeries(kSerie);
    press("choice1");
    press("inputActionButton");
    slideTo(2);
    press("inputActionButton");
    press("expansionPanelHeader1");
    f.settle(300ms);
    const int fetchesBefore = backend.catalogueFetches();
    press("inputActionButton");
    ASSERT_TRUE(inRoute("assessment-series", "inputSpinner")->isVisible());
    press("seriesCloseButton");
    ASSERT_TRUE(waitUntil([this] { return dialogShown(); }));
    f.tap(f.find("alertCancel"));
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames() == QStringList{"assessments"}; }));
    ASSERT_TRUE(waitUntil([this] { return c->read(usageDataManagerProvider).assessmentsSubmitted == 1; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return backend.catalogueFetches() > fetchesBefore; }, 10s));
    // The list's refresh follows the submission's end: no dialog came for a screen that went.
    ASSERT_TRUE(waitUntil([this] { return text("assessmentCounter").startsWith("1/"); }, 10s));
    EXPECT_EQ(nav.routeNames(), QStringList{"assessments"});
    EXPECT_EQ(backend.submissions(),
              std::vector<std::string>{R"([{"user_id":"user-1","assessment_values":{"11":"2","12":"b","13":"poor"}}])"});
}

}  // namespace

// The session builder and the generation page in a real window (run under xvfb-run -a),
// against a scripted backend on 127.0.0.1: panels that open in turn, the answer buttons and
// their sizes, the header's selections, BUILD SESSION, the not-found page and its GO BACK.

#include "kivo_components/features/workout/presentation/workout_buildr/buildr_session_loading_controller.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "support/workout_holder_fixture.h"
#include "support/quick_fixture.h"
#include "support/text_fit.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <functional>

using namespace kivo::components;
using kivo::test::waitUntil;

namespace {

class BuilderScreen : public ::testing::Test {
protected:
    void start(const QString& first) {
        container = backend.container({navigatorProvider.overrideWithValue(&nav),
                                       closeModuleProvider.overrideWithValue(CloseModule{[this] { ++closes; }})});
        kivo::state::setContextContainer(f.engine().rootContext(), container.get());
        ASSERT_TRUE(f.loadQml(QStringLiteral("import Kivo\nNavigatorView { navigator: KivoShell.navigator }")))
            << f.errors().toStdString();
        nav.push(namedRoute(first));
    }

    QQuickItem* shown(const QString& name) {
        QQuickItem* item = nullptr;
        waitUntil([&] {
            item = f.find(name);
            return item && item->isVisible() && item->width() > 0;
        });
        return item;
    }
    void tap(const QString& name) {
        auto* item = shown(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        f.settle(std::chrono::milliseconds(250));
        f.tap(item);
    }
    bool selected(const QString& name) {
        auto* item = f.find(name);
        return item && item->property("selected").toBool();
    }
    QString answersOf(int question) {
        auto* header = f.find(QStringLiteral("question-%1").arg(question));
        if (!header) return {};
        for (auto* child : header->findChildren<QQuickItem*>())
            if (child->objectName() == QLatin1String("questionAnswersSelected")) return child->property("text").toString();
        return {};
    }

    kivo::workout::WorkoutBackend backend;
    kivo::platform::Navigator nav;
    std::unique_ptr<kivo::state::Container> container;
    kivo::test::QuickFixture f;
    int closes = 0;
};

}  // namespace

TEST_F(BuilderScreen, AnswersInTurnThenBuildHandsOverToTheOverview) {
    start(QStringLiteral("session-builder"));
    ASSERT_NE(shown(QStringLiteral("question-3")), nullptr);
    EXPECT_NE(f.find(QStringLiteral("list-questions-0")), nullptr);
    auto* build = shown(QStringLiteral("buildSessionButton"));
    ASSERT_NE(build, nullptr);
    EXPECT_FALSE(build->isEnabled());
    f.grab(QStringLiteral("workout-builder-closed"));

    // Equipment does not open before Time has an answer; Time does.
    auto* list = f.find(QStringLiteral("list-questions-0"));
    tap(QStringLiteral("question-1"));
    tap(QStringLiteral("question-0"));
    ASSERT_TRUE(waitUntil([&] { return list->property("openValue").isValid(); }));
    EXPECT_EQ(list->property("openValue").toInt(), 0);

    tap(QStringLiteral("answer-0-1"));
    ASSERT_TRUE(waitUntil([&] { return selected(QStringLiteral("answer-0-1")); }));
    EXPECT_EQ(answersOf(0), "20 min");
    EXPECT_EQ(shown(QStringLiteral("answer-0-1"))->size(), QSizeF(75, 75));
    tap(QStringLiteral("answer-0-2"));  // single choice: the choice moves
    ASSERT_TRUE(waitUntil([&] { return selected(QStringLiteral("answer-0-2")); }));
    EXPECT_FALSE(selected(QStringLiteral("answer-0-1")));

    tap(QStringLiteral("question-1"));
    tap(QStringLiteral("answer-1-1"));
    tap(QStringLiteral("answer-1-7"));
    ASSERT_TRUE(waitUntil([&] { return answersOf(1) == QLatin1String("Dumbbells\nYoga Mat"); })) << answersOf(1).toStdString();
    EXPECT_EQ(shown(QStringLiteral("answer-1-7"))->size(), QSizeF(140, 40));
    f.grab(QStringLiteral("workout-builder-equipment"));
    tap(QStringLiteral("question-2"));
    tap(QStringLiteral("answer-2-2"));
    ASSERT_TRUE(waitUntil([&] { return build->isEnabled(); }));  // four selections

    tap(QStringLiteral("buildSessionButton"));
    ASSERT_TRUE(waitUntil([&] { return nav.routeNames() == QStringList{"session-builder", "buildr-session-loading"}; }));
    ASSERT_NE(shown(QStringLiteral("loadingWidget")), nullptr);
    f.grab(QStringLiteral("workout-session-loading"));
    ASSERT_EQ(backend.gate->asked.size(), 1u);
    backend.gate->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return nav.routeNames() == QStringList{"session-builder", "buildr-session-overview"}; }))
        << nav.routeNames().join(',').toStdString();
    const auto requests = backend.server.requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& r) {
        return r.rawQuery == "duration=30&area_of_body=Lower%20Body&user_id=user-1"
                             "&available_equipment%5B1%5D=1&available_equipment%5B7%5D=7";
    }));
}

TEST_F(BuilderScreen, TitleIsDrawnWholeBesideTheBackButton) {
    start(QStringLiteral("session-builder"));
    QQuickItem* title = shown(QStringLiteral("sessionBuilderTitle"));
    QQuickItem* back = shown(QStringLiteral("sessionBuilderBackButton"));
    ASSERT_TRUE(title && back);
    ASSERT_TRUE(f.waitSteady(title));  // the page has slid in
    EXPECT_LT(f.sceneRect(title).top(), f.sceneRect(back).bottom());
    EXPECT_EQ(f.visibleRect(title), f.sceneRect(title));
}

TEST_F(BuilderScreen, LargeTextKeepsTheHeadersWordsWholeWithTheirAnswers) {
    start(QStringLiteral("session-builder"));
    ASSERT_NE(shown(QStringLiteral("question-3")), nullptr);
    QQuickItem* page = f.view().contentItem();
    QStringList faults;
    auto whole = [&] {
        return waitUntil([&] {
            faults = kivo::test::textFaults(page);
            return faults.isEmpty();
        });
    };
    // The default theme, then every text at 1.5 times: closed panels, one open, and headers
    // with answers beside or under their title.
    EXPECT_TRUE(whole()) << faults.join('\n').toStdString();
    f.theme().applyHostTheme(QVariant(), kivo::test::largeTextStyles());
    EXPECT_TRUE(whole()) << faults.join('\n').toStdString();
    tap(QStringLiteral("question-0"));
    tap(QStringLiteral("answer-0-1"));
    ASSERT_TRUE(waitUntil([&] { return answersOf(0) == QLatin1String("20 min"); }));
    tap(QStringLiteral("question-1"));
    tap(QStringLiteral("answer-1-1"));
    tap(QStringLiteral("answer-1-7"));
    ASSERT_TRUE(waitUntil([&] { return answersOf(1) == QLatin1String("Dumbbells\nYoga Mat"); }));
    tap(QStringLiteral("question-2"));
    auto* list = f.find(QStringLiteral("list-questions-0"));
    ASSERT_TRUE(waitUntil([&] { return list->property("openValue").toInt() == 2; }));
    EXPECT_TRUE(whole()) << faults.join('\n').toStdString();
    f.grab(QStringLiteral("workout-builder-large-text"));
}

TEST_F(BuilderScreen, NotFoundGoBackReturnsToTheBuilderWithItsAnswersCleared) {
    backend.answer("/api/v1/workout_templates/generate_workout_from_attributes", 200,
                   R"({"success": false, "error_message": "No workout matches"})");
    start(QStringLiteral("session-builder"));
    tap(QStringLiteral("question-0"));
    tap(QStringLiteral("answer-0-0"));
    tap(QStringLiteral("question-1"));
    for (const char* a : {"answer-1-1", "answer-1-3", "answer-1-7"}) tap(QString::fromLatin1(a));
    auto* build = shown(QStringLiteral("buildSessionButton"));
    ASSERT_TRUE(waitUntil([&] { return build->isEnabled(); }));
    tap(QStringLiteral("buildSessionButton"));
    ASSERT_TRUE(waitUntil([&] { return backend.gate->asked.size() == 1; }));
    backend.gate->releaseAll();
    auto* text = shown(QStringLiteral("sessionNotFoundText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), "Workout not found with attributes selected");
    f.grab(QStringLiteral("workout-session-not-found"));
    tap(QStringLiteral("sessionNotFoundGoBack"));
    ASSERT_TRUE(waitUntil([&] { return nav.routeNames() == QStringList{"session-builder"}; }));
    ASSERT_TRUE(waitUntil([&] {
        auto* b = f.find(QStringLiteral("buildSessionButton"));
        return b && !b->isEnabled() && answersOf(0).isEmpty();
    }));
    EXPECT_NE(f.find(QStringLiteral("list-questions-1")), nullptr);  // rebuilt, all closed
    EXPECT_EQ(closes, 0);
}

TEST_F(BuilderScreen, FailedQuestionsShowTheErrorScreen) {
    backend.answer("/api/v1/exercises/equipment", 500, "down");
    start(QStringLiteral("session-builder"));
    ASSERT_NE(shown(QStringLiteral("errorScreen")), nullptr);
}

TEST_F(BuilderScreen, GoBackOnTheFirstScreenClosesTheModule) {
    backend.answer("/api/v1/workout_templates/generate_workout_from_attributes", 500, "down");
    start(QStringLiteral("buildr-session-loading"));
    backend.gate->releaseAll();
    tap(QStringLiteral("sessionNotFoundGoBack"));
    ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
    EXPECT_EQ(nav.routeNames(), QStringList{"buildr-session-loading"});
}

// A Time question of 1,000 answers: opening its panel makes the first rows at once, before any
// frame (the body starts closed: its first screenful only), and the rest as the panel grows;
// once open, the answers cover the viewport from the first on, in order.
TEST_F(BuilderScreen, AnOpeningPanelMakesItsFirstScreenfulFirst) {
    kivo::workout::TemplateAttributes many = backend.attributes;
    many.duration.clear();
    for (int minutes = 5; minutes < 1005; ++minutes) many.duration.push_back(minutes);
    backend.answer("/api/v1/workout_templates/attributes", 200, kivo::workout::successEnvelope(many.toJson()));
    start(QStringLiteral("session-builder"));
    ASSERT_NE(shown(QStringLiteral("question-0")), nullptr);
    auto* scroll = shown(QStringLiteral("sessionBuilderScroll"));
    auto* list = f.find(QStringLiteral("list-questions-0"));
    ASSERT_TRUE(scroll && list);
    f.settle(std::chrono::milliseconds(250));

    auto made = [&] {
        QList<QQuickItem*> answers;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName().startsWith(QLatin1String("answer-0-"))) answers.append(item);
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(scroll);
        return answers;
    };
    ASSERT_TRUE(QMetaObject::invokeMethod(list, "toggle", Q_ARG(QVariant, 0)));
    const qsizetype atOnce = made().size();
    EXPECT_GT(atOnce, 0);
    EXPECT_NE(f.find(QStringLiteral("answer-0-0")), nullptr);

    QQuickItem* body = f.find(QStringLiteral("expansionPanelBody0"));
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(waitUntil([&] { return body->parentItem()->height() == body->height(); }));  // open
    f.settle(std::chrono::milliseconds(100));
    const QList<QQuickItem*> open = made();
    // At once: the rows within a quarter of a viewport of the closed body's top, not the
    // viewport's worth (a panel that made them all at once stalled the tap).
    EXPECT_LE(atOnce * 2, open.size()) << atOnce << " of " << open.size();
    EXPECT_LT(open.size(), 1000);  // still only those near the viewport

    // From the first answer on, one after another, down past the viewport's bottom.
    QSet<QString> names;
    qreal lowest = 0;
    for (QQuickItem* a : open) {
        if (!a->isVisible()) continue;
        names.insert(a->objectName());
        lowest = std::max(lowest, f.sceneRect(a).bottom());
    }
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE(names.contains(QStringLiteral("answer-0-%1").arg(i))) << i;
    EXPECT_GE(lowest, f.sceneRect(scroll).bottom());
}

#include "platform/navigation/navigator.h"

#include "qt_test_helpers.h"

#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using kivo::platform::Navigator;
using kivo::platform::Route;
using kivo::platform::RouteKind;
using kivo::platform::RouteListModel;
using kivo::test::waitUntil;

namespace {

using Result = std::shared_ptr<std::optional<QVariant>>;

QCoro::Task<> collect(QCoro::Task<QVariant> task, Result out) { *out = co_await std::move(task); }

Result awaitPush(QCoro::Task<QVariant>&& task) {
    auto result = std::make_shared<std::optional<QVariant>>();
    collect(std::move(task), result);
    return result;
}

Route page(const char* name) {
    return Route::page(QString::fromLatin1(name), QStringLiteral("qrc:/Kivo/%1.qml").arg(QString::fromLatin1(name)));
}

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (auto* n : list) out << QString::fromLatin1(n);
    return out;
}

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        QObject::connect(&nav, &Navigator::closeRequested, [this] { ++closeRequests; });
        QObject::connect(&nav, &Navigator::routesChanged, [this] { ++changes; });
    }
    // Awaited pushes of a destroyed navigator resume from the event loop: let them finish,
    // or their coroutine frames outlive the test.
    void TearDown() override {
        owned.reset();
        kivo::test::spin(std::chrono::milliseconds(5));
    }
    std::unique_ptr<Navigator> owned = std::make_unique<Navigator>();
    Navigator& nav = *owned;
    int closeRequests = 0;
    int changes = 0;
};

}  // namespace

TEST_F(NavigatorTest, PushAndPopDeliverTheResultLater) {
    auto first = awaitPush(nav.push(page("directory")));
    auto second = awaitPush(nav.push(page("assessments")));
    EXPECT_EQ(nav.routeNames(), names({"directory", "assessments"}));
    EXPECT_TRUE(nav.canPop());
    EXPECT_EQ(changes, 2);

    EXPECT_TRUE(nav.pop(QStringLiteral("done")));
    EXPECT_EQ(nav.routeNames(), names({"directory"}));
    EXPECT_FALSE(second->has_value());  // never inside pop()
    ASSERT_TRUE(waitUntil([&] { return second->has_value(); }));
    EXPECT_EQ(**second, QVariant(QStringLiteral("done")));
    EXPECT_FALSE(first->has_value());
    EXPECT_FALSE(nav.canPop());
}

TEST_F(NavigatorTest, PopOnTheBottomRouteAsksToCloseAndKeepsIt) {
    auto only = awaitPush(nav.push(page("assessments")));
    EXPECT_FALSE(nav.pop(42));
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(nav.routeNames(), names({"assessments"}));
    kivo::test::spin(std::chrono::milliseconds(10));
    EXPECT_FALSE(only->has_value());

    Navigator empty;
    int emptyCloses = 0;
    QObject::connect(&empty, &Navigator::closeRequested, [&] { ++emptyCloses; });
    EXPECT_FALSE(empty.pop());
    EXPECT_EQ(emptyCloses, 0);
}

TEST_F(NavigatorTest, DialogOverAPageThenThePage) {
    nav.push(page("assessments"));
    auto assessment = awaitPush(nav.push(page("assessment")));
    auto sheet = awaitPush(nav.push(Route::bottomSheet(QStringLiteral("assessment-info"), QStringLiteral("AssessmenInfoDialog"))));
    EXPECT_EQ(nav.top()->kind, RouteKind::bottomSheet);
    EXPECT_TRUE(nav.top()->isDialog());

    EXPECT_TRUE(nav.pop());
    ASSERT_TRUE(waitUntil([&] { return sheet->has_value(); }));
    EXPECT_FALSE((*sheet)->isValid());
    EXPECT_EQ(nav.routeNames(), names({"assessments", "assessment"}));

    auto dialog = awaitPush(nav.push(Route::fullScreenDialog(QStringLiteral("assessment-complete"),
                                                              QStringLiteral("AssessmentCompleteDialog"))));
    EXPECT_TRUE(nav.pop(true));
    EXPECT_TRUE(nav.pop(QStringLiteral("back")));
    ASSERT_TRUE(waitUntil([&] { return dialog->has_value() && assessment->has_value(); }));
    EXPECT_EQ(**dialog, QVariant(true));
    EXPECT_EQ(**assessment, QVariant(QStringLiteral("back")));
    EXPECT_EQ(nav.routeNames(), names({"assessments"}));
}

TEST_F(NavigatorTest, PopUntilStopsAtTheFirstMatchFromTheTop) {
    for (auto* n : {"a", "x", "b", "x"}) nav.push(page(n));
    auto c = awaitPush(nav.push(page("c")));
    changes = 0;
    nav.popUntil(QStringLiteral("x"));
    EXPECT_EQ(nav.routeNames(), names({"a", "x", "b", "x"}));
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(waitUntil([&] { return c->has_value(); }));
    EXPECT_FALSE((*c)->isValid());

    nav.popUntil(QStringLiteral("x"));  // already on top: nothing happens
    EXPECT_EQ(nav.routeNames(), names({"a", "x", "b", "x"}));
    EXPECT_EQ(changes, 1);
}

TEST_F(NavigatorTest, PopUntilAnUnknownNameKeepsTheBottomRoute) {
    nav.push(page("directory"));
    auto series = awaitPush(nav.push(page("assessment-series")));
    auto dialog = awaitPush(nav.push(Route::fullScreenDialog(QStringLiteral("complete"), QStringLiteral("D"))));
    nav.popUntil(QStringLiteral("assessments"));
    EXPECT_EQ(nav.routeNames(), names({"directory"}));
    EXPECT_EQ(closeRequests, 0);
    ASSERT_TRUE(waitUntil([&] { return series->has_value() && dialog->has_value(); }));
    EXPECT_FALSE((*series)->isValid());
    EXPECT_FALSE((*dialog)->isValid());
}

TEST_F(NavigatorTest, ReplaceCompletesTheReplacedPush) {
    nav.push(page("prescriptions"));
    auto first = awaitPush(nav.push(Route::page(QStringLiteral("prescription"), QStringLiteral("P"),
                                                {{QStringLiteral("index"), 0}})));
    auto second = awaitPush(nav.replace(Route::page(QStringLiteral("prescription"), QStringLiteral("P"),
                                                    {{QStringLiteral("index"), 1}})));
    EXPECT_EQ(nav.routeNames(), names({"prescriptions", "prescription"}));
    EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("index")), QVariant(1));
    ASSERT_TRUE(waitUntil([&] { return first->has_value(); }));
    EXPECT_FALSE((*first)->isValid());
    EXPECT_FALSE(second->has_value());

    auto third = awaitPush(nav.replace(page("buildr-session-overview"), QStringLiteral("replaced")));
    ASSERT_TRUE(waitUntil([&] { return second->has_value(); }));
    EXPECT_EQ(**second, QVariant(QStringLiteral("replaced")));
    EXPECT_EQ(nav.routeNames(), names({"prescriptions", "buildr-session-overview"}));
    EXPECT_FALSE(third->has_value());

    Navigator empty;
    empty.replace(page("directory"));
    EXPECT_EQ(empty.routeNames(), names({"directory"}));
}

TEST_F(NavigatorTest, ResetDropsEveryRoute) {
    auto a = awaitPush(nav.push(page("splash-page")));
    auto b = awaitPush(nav.push(page("assessments")));
    changes = 0;
    nav.reset(page("minis"));
    EXPECT_EQ(nav.routeNames(), names({"minis"}));
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(waitUntil([&] { return a->has_value() && b->has_value(); }));
}

TEST_F(NavigatorTest, AwaitingCodeMayNavigateWhenItResumes) {
    nav.push(page("list"));
    auto result = std::make_shared<std::optional<QVariant>>();
    // The awaiting flow pushes the next page once the dialog returns its choice.
    struct Flow {
        static QCoro::Task<> run(QPointer<Navigator> nav, Result out) {
            const QVariant choice = co_await nav->push(Route::dialog(QStringLiteral("ask"), QStringLiteral("Ask")));
            *out = choice;
            if (nav && choice.toBool()) nav->push(Route::page(QStringLiteral("next"), QStringLiteral("N")));
        }
    };
    Flow::run(&nav, result);
    EXPECT_EQ(nav.routeNames(), names({"list", "ask"}));
    nav.pop(true);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ(nav.routeNames(), names({"list", "next"}));
}

TEST(NavigatorLifetime, DestroyingTheNavigatorCompletesAwaitedPushes) {
    auto nav = std::make_unique<Navigator>();
    auto bottom = awaitPush(nav->push(page("directory")));
    auto top = std::make_shared<std::optional<QVariant>>();
    auto navigatorSeenAlive = std::make_shared<bool>(true);
    struct Flow {
        static QCoro::Task<> run(QPointer<Navigator> nav, Result out, std::shared_ptr<bool> alive) {
            *out = co_await nav->push(Route::page(QStringLiteral("health-score"), QStringLiteral("H")));
            *alive = !nav.isNull();
            if (nav) nav->push(Route::page(QStringLiteral("never"), QStringLiteral("N")));
        }
    };
    Flow::run(nav.get(), top, navigatorSeenAlive);
    nav.reset();
    ASSERT_TRUE(waitUntil([&] { return bottom->has_value() && top->has_value(); }));
    EXPECT_FALSE((*bottom)->isValid());
    EXPECT_FALSE((*top)->isValid());
    EXPECT_FALSE(*navigatorSeenAlive);
}

TEST_F(NavigatorTest, ModelFollowsTheStack) {
    RouteListModel* model = nav.model();
    const auto roles = model->roleNames();
    for (const char* role : {"name", "kind", "kindName", "componentUrl", "arguments", "index", "isTop", "routeId"})
        EXPECT_TRUE(roles.values().contains(QByteArray(role))) << role;

    int inserted = 0, removed = 0, topFlips = 0;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex&, const QModelIndex&, const QList<int>& changed) {
                         if (changed.contains(RouteListModel::IsTopRole)) ++topFlips;
                     });

    nav.push(Route::page(QStringLiteral("assessments"), QStringLiteral("qrc:/A.qml")));
    nav.push(Route::dialog(QStringLiteral("info"), QStringLiteral("InfoDialog"), {{QStringLiteral("id"), 7}}));
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(topFlips, 1);
    auto at = [&](int row, int role) { return model->data(model->index(row), role); };
    EXPECT_EQ(at(0, RouteListModel::NameRole), QVariant(QStringLiteral("assessments")));
    EXPECT_EQ(at(0, RouteListModel::IsTopRole), QVariant(false));
    EXPECT_EQ(at(1, RouteListModel::IsTopRole), QVariant(true));
    EXPECT_EQ(at(1, RouteListModel::KindRole), QVariant(int(RouteKind::dialog)));
    EXPECT_EQ(at(1, RouteListModel::KindNameRole), QVariant(QStringLiteral("dialog")));
    EXPECT_EQ(at(1, RouteListModel::ComponentUrlRole), QVariant(QStringLiteral("InfoDialog")));
    EXPECT_EQ(at(1, RouteListModel::ArgumentsRole).toMap().value(QStringLiteral("id")), QVariant(7));
    EXPECT_EQ(at(1, RouteListModel::IndexRole), QVariant(1));
    EXPECT_NE(at(0, RouteListModel::RouteIdRole), at(1, RouteListModel::RouteIdRole));

    nav.pop();
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(at(0, RouteListModel::IsTopRole), QVariant(true));
    EXPECT_EQ(topFlips, 2);
    EXPECT_FALSE(at(5, RouteListModel::NameRole).isValid());
}

TEST_F(NavigatorTest, RoutesFromQmlMaps) {
    struct Case {
        const char* name;
        QVariantMap map;
        bool pushed;
    };
    const QString url = QStringLiteral("qrc:/S.qml");
    const std::vector<Case> cases = {
        {"page by default", {{"name", "assessments"}, {"componentUrl", url}}, true},
        {"kind by name", {{"name", "sheet"}, {"kind", "bottomSheet"}, {"componentUrl", url}}, true},
        {"kind by number", {{"name", "dlg"}, {"kind", 2}, {"componentUrl", QUrl(url)}}, true},
        {"with arguments", {{"name", "assessment"}, {"componentUrl", url}, {"arguments", QVariantMap{{"assessmentId", 3}}}}, true},
        {"no name", {{"componentUrl", url}}, false},
        {"name not text", {{"name", 5}, {"componentUrl", url}}, false},
        {"unknown kind", {{"name", "x"}, {"kind", "popup"}, {"componentUrl", url}}, false},
        {"kind out of range", {{"name", "x"}, {"kind", 9}, {"componentUrl", url}}, false},
        {"no component", {{"name", "x"}}, false},
        {"arguments not a map", {{"name", "x"}, {"componentUrl", url}, {"arguments", 4}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = nav.depth();
        EXPECT_EQ(nav.pushRoute(c.map), c.pushed);
        EXPECT_EQ(nav.depth(), before + (c.pushed ? 1 : 0));
    }
    EXPECT_EQ(nav.routeNames(), names({"assessments", "sheet", "dlg", "assessment"}));
    EXPECT_EQ(nav.routeAt(1).kind, RouteKind::bottomSheet);
    EXPECT_EQ(nav.routeAt(2).kind, RouteKind::dialog);
    EXPECT_EQ(nav.routeAt(2).componentUrl, url);
    EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("assessmentId")), QVariant(3));
    EXPECT_EQ(Route::fromVariantMap(nav.routeAt(1).toVariantMap()), nav.routeAt(1));

    EXPECT_TRUE(nav.replaceRoute({{"name", "assessment"}, {"componentUrl", url}, {"arguments", QVariantMap{{"assessmentId", 4}}}}));
    EXPECT_EQ(nav.top()->arguments.value(QStringLiteral("assessmentId")), QVariant(4));
    EXPECT_EQ(nav.depth(), 4);
}

TEST_F(NavigatorTest, CoveredRoutesAreThoseBelowAPage) {
    RouteListModel* model = nav.model();
    auto covered = [&] {
        QList<bool> out;
        for (int row = 0; row < model->rowCount(); ++row)
            out.push_back(model->data(model->index(row), RouteListModel::CoveredRole).toBool());
        return out;
    };
    nav.push(Route::page(QStringLiteral("list"), QStringLiteral("L")));
    nav.push(Route::dialog(QStringLiteral("info"), QStringLiteral("I")));
    EXPECT_EQ(covered(), (QList<bool>{false, false}));  // a dialog leaves the page visible
    nav.push(Route::page(QStringLiteral("detail"), QStringLiteral("D")));
    EXPECT_EQ(covered(), (QList<bool>{true, true, false}));
    nav.replace(Route::bottomSheet(QStringLiteral("sheet"), QStringLiteral("S")));
    EXPECT_EQ(covered(), (QList<bool>{false, false, false}));
    nav.push(Route::page(QStringLiteral("detail"), QStringLiteral("D")));
    nav.popUntil(QStringLiteral("list"));
    EXPECT_EQ(covered(), (QList<bool>{false}));
    EXPECT_TRUE(model->roleNames().values().contains(QByteArray("covered")));
}

TEST_F(NavigatorTest, OnlyTheTopRouteActsOnceItHasEntered) {
    nav.push(page("list"));
    const quint64 list = nav.topRouteId();
    EXPECT_TRUE(nav.entering());
    EXPECT_FALSE(nav.acceptsActionFrom(list));  // still sliding in
    nav.entranceFinished(list);
    EXPECT_FALSE(nav.entering());
    EXPECT_TRUE(nav.acceptsActionFrom(list));

    nav.push(page("detail"));
    const quint64 detail = nav.topRouteId();
    EXPECT_NE(detail, list);
    EXPECT_FALSE(nav.acceptsActionFrom(list));    // covered
    EXPECT_FALSE(nav.acceptsActionFrom(detail));  // entering
    EXPECT_TRUE(nav.isTopRoute(detail));
    nav.entranceFinished(detail);
    EXPECT_TRUE(nav.acceptsActionFrom(detail));
    nav.entranceFinished(detail);  // a second report changes nothing
    EXPECT_TRUE(nav.acceptsActionFrom(detail));

    nav.push(Route::dialog(QStringLiteral("info"), QStringLiteral("I")));
    EXPECT_FALSE(nav.acceptsActionFrom(detail));  // a dialog above it takes the input
    nav.pop();
    EXPECT_TRUE(nav.acceptsActionFrom(detail));   // uncovered: it entered long ago

    nav.pop();
    EXPECT_FALSE(nav.acceptsActionFrom(detail));  // left
    EXPECT_FALSE(nav.isTopRoute(detail));
    EXPECT_TRUE(nav.acceptsActionFrom(list));
    EXPECT_TRUE(nav.acceptsActionFrom(0));        // a screen outside any navigator view
    nav.entranceFinished(9999);                   // unknown: ignored
    EXPECT_TRUE(nav.model()->roleNames().values().contains(QByteArray("entering")));
}

// How the view brings each kind in: pages slide (and cover), dialogs and sheets fade,
// full-screen dialogs appear at once.
TEST_F(NavigatorTest, EachKindSaysHowItEnters) {
    struct Case {
        RouteKind kind;
        bool isPage;
        bool fadesIn;
    };
    for (const Case& k : {Case{RouteKind::page, true, false}, Case{RouteKind::fullScreenDialog, false, false},
                          Case{RouteKind::dialog, false, true}, Case{RouteKind::bottomSheet, false, true}}) {
        SCOPED_TRACE(routeKindName(k.kind).toStdString());
        Route r = Route::page(QStringLiteral("r"), QStringLiteral("qrc:/R.qml"));
        r.kind = k.kind;
        nav.push(r);
        RouteListModel* model = nav.model();
        const QModelIndex top = model->index(model->rowCount() - 1);
        EXPECT_EQ(model->data(top, RouteListModel::IsPageRole).toBool(), k.isPage);
        EXPECT_EQ(model->data(top, RouteListModel::FadesInRole).toBool(), k.fadesIn);
    }
    const auto roles = nav.model()->roleNames().values();
    EXPECT_TRUE(roles.contains(QByteArray("isPage")) && roles.contains(QByteArray("fadesIn")));
}

// The rules of the assessment list: the counter, the tap target, the rows and their changes,
// and the tap operation against a real navigator.
#include "kivo_components/features/assessments/assessments_list_model.h"
#include "kivo_components/features/assessments/assessments_providers.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/services/usage_data_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "qt_test_helpers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kivo::components;
using kivo::assessments::AssessmentCategory;
using kivo::assessments::AssessmentInfo;
using kivo::state::AsyncValue;

namespace {

AssessmentInfo single(std::int64_t id, bool complete) {
    return {.id = id, .name = "A" + std::to_string(id), .description = "d", .thumbnailUrl = "t.png",
            .isComplete = complete, .assessmentId = id};
}
// Only the number of contained assessments matters to these tests, so they are left at their
// default values.
AssessmentInfo series(std::int64_t id, bool complete, int assessments) {
    AssessmentInfo info{.id = id, .name = "S" + std::to_string(id), .order = 1, .isComplete = complete,
                        .serieId = id};
    info.assessments.resize(std::size_t(assessments));
    return info;
}

AsyncValue<AssessmentCategories> data(AssessmentCategories c) {
    return AsyncValue<AssessmentCategories>::data(std::move(c));
}

// The text is printed when a case fails. The expected pair is the completed entries followed by
// all entries.
struct CounterCase {
    const char* what;
    AsyncValue<AssessmentCategories> value;
    AssessmentsCount expected;
};

}  // namespace

TEST(AssessmentsCounter, RulesTable) {
    // Six entries in all: two series and four single ones, as 11 and 12 appear in two categories.
    // Series 101 and both listings of 11 are complete, which gives 3 of 6; the seven assessments
    // inside the series add nothing.
    const AssessmentCategories catalogue = {
        {.id = 1, .name = "Mobility", .assessmentInfos = {series(101, true, 3), series(102, false, 4)}},
        {.id = 2, .name = "Quick", .assessmentInfos = {single(11, true), single(12, false)}},
        {.id = 3, .name = "Again", .assessmentInfos = {single(11, true), single(12, false)}},
    };
    const auto loaded = data(catalogue);
    // Only settled data is counted. Loading, refreshing, reloading and failing all give 0 of 0,
    // also when the value still carries an earlier catalogue.
    const CounterCase cases[] = {
        {"first load", AsyncValue<AssessmentCategories>::loading(), {0, 0}},
        {"data: series count once, duplicates every time", loaded, {3, 6}},
        {"empty catalogue", data({}), {0, 0}},
        {"fallback category", data({{.assessmentInfos = {single(1, true), single(2, true)}}}), {2, 2}},
        {"series of three with one answered counts one of one",
         data({{.id = 1, .name = "M", .assessmentInfos = {series(5, true, 3)}}}), {1, 1}},
        {"refreshing keeps data but counts nothing", loaded.asRefreshing(), {0, 0}},
        {"reloading after a new user id", loaded.asReloading(), {0, 0}},
        {"error", AsyncValue<AssessmentCategories>::fromException(std::runtime_error("down")), {0, 0}},
        {"error keeping earlier data", loaded.withError(std::make_exception_ptr(std::runtime_error("x"))),
         {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(countAssessments(c.value), c.expected) << c.what;
}

TEST(AssessmentEntryRoute, TapRuleTable) {
    struct Case {
        std::optional<std::int64_t> assessmentId, serieId;
        std::string route;
        QVariantMap arguments;
    };
    // Presence decides and not the value, so the optional must be tested for being set. With
    // neither id the route is empty and has no arguments.
    const Case cases[] = {
        {12, std::nullopt, "assessment", {{"assessmentId", 12}}},
        {std::nullopt, 101, "assessment-series", {{"serieId", 101}}},
        {12, 101, "assessment", {{"assessmentId", 12}}},  // the assessment id wins
        {0, std::nullopt, "assessment", {{"assessmentId", 0}}},  // 0 is an id, not absence
        {std::nullopt, std::nullopt, "", {}},
    };
    for (const auto& c : cases) {
        const auto target = assessmentEntryRoute(c.assessmentId, c.serieId);
        EXPECT_EQ(target.route, c.route);
        EXPECT_EQ(routeArguments(target), c.arguments) << c.route;
    }
}

TEST(AssessmentListRows, HeadingsOnlyForNamedCategories) {
    const AssessmentCategories categories = {
        {.id = 1, .name = "Mobility", .assessmentInfos = {series(101, true, 2)}},
        {.id = 0, .name = "", .assessmentInfos = {single(3, false)}},
        {.id = 4, .name = "Empty"},
    };
    // Categories are flattened in order into a heading and its entries. The nameless one adds just
    // its entry, so the rows are Mobility, series 101, A3 and Empty.
    const auto rows = assessmentListRows(categories);
    // This has to stop the test on a mismatch, because the rows are indexed below.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].isHeading);
    EXPECT_EQ(rows[0].title, "Mobility");
    EXPECT_FALSE(rows[1].isHeading);
    EXPECT_EQ(rows[1].serieId, 101);
    EXPECT_EQ(rows[1].assessmentId, std::nullopt);
    EXPECT_TRUE(rows[1].isComplete);
    EXPECT_FALSE(rows[2].isHeading);
    EXPECT_EQ(rows[2].title, "A3");
    EXPECT_EQ(rows[2].assessmentId, 3);
    EXPECT_TRUE(rows[3].isHeading);  // a named category without entries still shows its name
    EXPECT_EQ(rows[3].title, "Empty");
}

TEST(AssessmentListRows, ChangesTable) {
    const AssessmentListRow a{.title = "a"}, b{.title = "b"}, c{.title = "c"}, a2{.title = "a", .isComplete = true};
    struct Case {
        std::vector<AssessmentListRow> before, after;
        RowChanges expected;
    };
    // Rows are compared by position, not searched for. The common part is the shorter length, and
    // the rest is inserted or removed at the end: from a, b, c to b, row 0 counts as changed and
    // two rows are removed, although b was there before.
    const Case cases[] = {
        {{a, b}, {a, b}, {.common = 2}},
        {{a, b}, {a2, b}, {.changed = {0}, .common = 2}},
        {{a}, {a, b, c}, {.common = 1, .inserted = 2}},
        {{a, b, c}, {b}, {.changed = {0}, .common = 1, .removed = 2}},
        {{}, {a}, {.common = 0, .inserted = 1}},
        {{a}, {}, {.common = 0, .removed = 1}},
    };
    for (const auto& k : cases) EXPECT_EQ(rowChanges(k.before, k.after), k.expected);
}

TEST(AssessmentsListModel, SameDataAgainReportsNothingAndChangesOnlyWhatChanged) {
    AssessmentsListModel model;
    const AssessmentCategories first = {{.id = 1, .name = "M", .assessmentInfos = {single(1, false), single(2, false)}}};
    model.setCategories(kivo::platform::toVariant(first));
    ASSERT_EQ(model.rowCount(), 3);

    // The spies are attached after the first fill, so its insertions are not counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.setCategories(kivo::platform::toVariant(first));
    EXPECT_EQ(changed.count() + inserted.count() + removed.count() + reset.count(), 0);

    auto second = first;
    // Entry 1 of the category is row 2 of the model, because the heading takes row 0.
    second[0].assessmentInfos[1].isComplete = true;
    model.setCategories(kivo::platform::toVariant(second));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(model.data(model.index(2), AssessmentsListModel::IsCompleteRole), QVariant(true));
    EXPECT_EQ(model.data(model.index(1), AssessmentsListModel::AssessmentIdRole), QVariant(qlonglong(1)));
    // A missing id is an invalid variant and not 0, since 0 is a usable id.
    EXPECT_FALSE(model.data(model.index(1), AssessmentsListModel::SerieIdRole).isValid());
    EXPECT_EQ(inserted.count() + removed.count() + reset.count(), 0);

    // An invalid variant counts as an empty list. All three rows go in one removal, so a single
    // signal is expected.
    model.setCategories(QVariant());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(removed.count(), 1);
}

namespace {

class EntryOpener : public ::testing::Test {
protected:
    void SetUp() override {
        // The list page lies at the bottom of the stack, so each check shows what a tap put on top
        // of it. The event loop then gets time to settle the push.
        nav.push(assessmentsRoute());
        kivo::test::spin(std::chrono::milliseconds(10));
    }
    // Declared before the container, which holds a pointer to it: members are destroyed in reverse
    // order, so the navigator outlives the container.
    kivo::platform::Navigator nav;
    // No base URL: the started-assessment events have no client to go to, the counts stand.
    kivo::state::Container c{{navigatorProvider.overrideWithValue(&nav)}};
};

}  // namespace

TEST_F(EntryOpener, CountsEveryTapAndPushesOnlyEntriesWithAnId) {
    auto& opener = c.read(assessmentEntryOpenerProvider.notifier());
    auto sub = c.listen(assessmentEntryOpenerProvider, [](const auto&, const auto&) {});

    // A tap on an entry without any id is still counted as a start, but it returns an empty name
    // and leaves the stack alone.
    EXPECT_EQ(opener.open(std::nullopt, std::nullopt), QString());
    EXPECT_EQ(c.read(usageDataManagerProvider).assessmentsStarted, 1);
    EXPECT_EQ(nav.routeNames(), QStringList{"assessments"});

    EXPECT_EQ(opener.open(std::nullopt, 101), QStringLiteral("assessment-series"));
    EXPECT_EQ(c.read(usageDataManagerProvider).assessmentsStarted, 2);
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment-series"}));
    // The holder's state is the route last opened, with the id it was opened with.
    EXPECT_EQ(c.read(assessmentEntryOpenerProvider),
              (AssessmentEntryRoute{.route = "assessment-series", .serieId = 101}));

    // Back to the list, so that the next tap is checked from the same starting stack.
    nav.pop();
    kivo::test::spin(std::chrono::milliseconds(10));
    EXPECT_EQ(opener.open(7, std::nullopt), QStringLiteral("assessment"));
    EXPECT_EQ(c.read(usageDataManagerProvider).assessmentsStarted, 3);
    EXPECT_EQ(nav.routeNames(), (QStringList{"assessments", "assessment"}));
}

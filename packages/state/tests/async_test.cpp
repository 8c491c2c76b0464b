#include "state/container.h"

#include "completer.h"
#include "qt_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <type_traits>
#include <vector>

using namespace kivo::state;
using kivo::state::test::Completer;
using namespace std::chrono_literals;

namespace at {

// Every build of the async holders below waits on its own completer, in call order.
inline std::vector<Completer<int>> pending;
inline int disposed = 0;
inline std::vector<bool> mountedAfterAwait;

struct Source : Notifier<int> {
    int build() { return 1; }
    void set(int v) { setState(v); }
};
inline const NotifierProvider<Source> sourceProvider{"sourceProvider"};

QCoro::Task<int> scoreBuild(Ref ref) {
    const int base = ref.watch(sourceProvider);
    ref.onDispose([] { ++disposed; });
    Completer<int> c;
    pending.push_back(c);
    const int v = co_await c.wait();
    mountedAfterAwait.push_back(ref.mounted());
    co_return base * 100 + v;
}
inline const FutureProvider<int> scoreProvider{"scoreProvider", scoreBuild};

QCoro::Task<int> keptBuild(Ref ref) {
    Completer<int> c;
    pending.push_back(c);
    const int v = co_await c.wait();
    mountedAfterAwait.push_back(ref.mounted());
    co_return v;
}
inline const FutureProvider<int> keptScoreProvider{"keptScoreProvider", keptBuild, {.keepAlive = true}};

// A reader of the async holder sees each new AsyncValue.
inline const Provider<std::string> labelProvider{"labelProvider", [](Ref& ref) {
                                                     auto v = ref.watch(scoreProvider);
                                                     return std::string(displayStateName(v.displayState())) +
                                                            (v.hasData() ? ":" + std::to_string(*v.dataOrNull()) : "");
                                                 }};

// Async notifier whose operation awaits, then sets its state.
struct Series : AsyncNotifier<std::vector<int>> {
    QCoro::Task<std::vector<int>> build() {
        Completer<int> c;
        pending.push_back(c);
        const int first = co_await c.wait();
        co_return std::vector<int>{first};
    }
    QCoro::Task<bool> addAnswer(int answer) {
        auto keep = guard();
        Completer<int> c;
        pending.push_back(c);
        const int confirmed = co_await c.wait();
        if (!mounted()) co_return false;
        auto list = state().value();
        list.push_back(answer + confirmed);
        setData(list);
        co_return true;
    }
};
inline const AsyncNotifierProvider<Series> seriesProvider{"seriesProvider"};

inline const FutureProviderFamily<int, std::string> detailProvider{
    "detailProvider", [](Ref, const int& id) -> QCoro::Task<std::string> {
        Completer<int> c;
        pending.push_back(c);
        const int v = co_await c.wait();
        co_return "detail " + std::to_string(id) + "=" + std::to_string(v);  // id lives in the holder
    }};

struct Fixture : ::testing::Test {
    void SetUp() override {
        pending.clear();
        disposed = 0;
        mountedAfterAwait.clear();
    }
    void TearDown() override {
        // Let every suspended build finish so no frame is left behind.
        for (std::size_t i = 0; i < pending.size(); ++i)
            if (pending[i].waiting()) pending[i].complete(0);
        pending.clear();
    }
    static void settle() { kivo::test::spin(20ms); }
};

template <class T>
Subscription keep(Container& c, const FutureProvider<T>& p) {
    return c.listen(p, [](const AsyncValue<T>&, const AsyncValue<T>&) {});
}

}  // namespace at

using namespace at;
using AsyncTest = at::Fixture;

TEST_F(AsyncTest, LoadingThenData) {
    Container c;
    auto sub = keep(c, scoreProvider);
    auto v = c.read(scoreProvider);
    EXPECT_TRUE(v.isLoading());
    EXPECT_FALSE(v.hasData());
    EXPECT_EQ(v.displayState(), DisplayState::Loading);
    ASSERT_EQ(pending.size(), 1u);
    pending[0].complete(5);
    v = c.read(scoreProvider);
    EXPECT_EQ(v.displayState(), DisplayState::Data);
    EXPECT_EQ(v.value(), 105);
}

TEST_F(AsyncTest, FailureCarriesTheExceptionAndItsText) {
    Container c;
    auto sub = keep(c, scoreProvider);
    pending[0].fail("backend down");
    auto v = c.read(scoreProvider);
    EXPECT_EQ(v.displayState(), DisplayState::Error);
    EXPECT_EQ(v.errorMessage(), "backend down");
    ASSERT_TRUE(v.error());
    EXPECT_THROW(v.value(), std::runtime_error);
}

TEST_F(AsyncTest, InvalidateRefreshesKeepingDataAndDropsTheStaleResult) {
    Container c;
    std::vector<AsyncValue<int>> seen;
    auto sub = c.listen(scoreProvider, [&](const AsyncValue<int>&, const AsyncValue<int>& n) { seen.push_back(n); });
    pending[0].complete(1);
    c.invalidate(scoreProvider);
    ASSERT_EQ(pending.size(), 2u);
    auto v = c.read(scoreProvider);
    EXPECT_TRUE(v.isLoading());
    EXPECT_TRUE(v.isRefreshing());
    EXPECT_FALSE(v.isReloading());
    EXPECT_EQ(v.value(), 101);
    EXPECT_EQ(v.displayState(), DisplayState::Data);  // previous data stays on screen

    // Invalidate again while the second build is in flight: its result is dropped.
    c.invalidate(scoreProvider);
    ASSERT_EQ(pending.size(), 3u);
    pending[2].complete(3);
    EXPECT_EQ(c.read(scoreProvider).value(), 103);
    pending[1].complete(2);  // stale
    EXPECT_EQ(c.read(scoreProvider).value(), 103);
    EXPECT_FALSE(c.read(scoreProvider).isLoading());
    EXPECT_EQ(mountedAfterAwait, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(seen.back().value(), 103);
}

TEST_F(AsyncTest, DependencyChangeReloadsAndShowsLoading) {
    Container c;
    auto sub = c.listen(labelProvider, [](const std::string&, const std::string&) {});
    EXPECT_EQ(c.read(labelProvider), "loading");
    pending[0].complete(7);
    EXPECT_EQ(c.read(labelProvider), "data:107");
    c.read(sourceProvider.notifier()).set(2);
    auto v = c.read(scoreProvider);
    EXPECT_TRUE(v.isReloading());
    EXPECT_FALSE(v.isRefreshing());
    EXPECT_EQ(v.value(), 107);
    EXPECT_EQ(c.read(labelProvider), "loading:107");
    pending[1].complete(8);
    EXPECT_EQ(c.read(labelProvider), "data:208");

    c.invalidate(scoreProvider);
    EXPECT_EQ(c.read(labelProvider), "data:208");  // refreshing: previous data shown
}

TEST_F(AsyncTest, DisplayStateRule) {
    static_assert(std::is_same_v<AsyncValue<int>::Status, DisplayState>, "one status enum");
    using D = DisplayState;
    using V = AsyncValue<int>;
    auto err = std::make_exception_ptr(std::runtime_error("x"));
    struct Case {
        const char* what;
        V value;
        DisplayState expected;
        V::Status status;  // what the value is; expected is what a screen shows
    };
    const std::vector<Case> cases = {
        {"first computation", V::loading(), D::Loading, D::Loading},
        {"data", V::data(1), D::Data, D::Data},
        {"error", V::error(err), D::Error, D::Error},
        {"refresh keeps data", V::data(1).asRefreshing(), D::Data, D::Loading},
        {"reload shows loading", V::data(1).asReloading(), D::Loading, D::Loading},
        {"refresh without data", V::loading().asRefreshing(), D::Loading, D::Loading},
        {"refresh after error", V::error(err).asRefreshing(), D::Loading, D::Loading},
        {"failure after data", V::data(1).withError(err), D::Error, D::Error},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.displayState(), c.expected) << c.what;
        EXPECT_EQ(c.value.status(), c.status) << c.what;
    }
}

TEST_F(AsyncTest, HolderDisposedWhileItsBuildAwaits) {
    Container c;
    {
        auto sub = keep(c, scoreProvider);
    }
    settle();
    EXPECT_FALSE(c.exists(scoreProvider));
    EXPECT_EQ(disposed, 1);
    pending[0].complete(9);  // resumes into a disposed holder: nothing happens
    EXPECT_EQ(mountedAfterAwait, (std::vector<bool>{false}));
    EXPECT_FALSE(c.exists(scoreProvider));
}

TEST_F(AsyncTest, ContainerDestroyedWhileABuildAwaits) {
    std::vector<AsyncValue<int>> seen;
    Subscription outliving;
    {
        Container c;
        auto sub = keep(c, keptScoreProvider);
        outliving = c.listen(keptScoreProvider,
                             [&](const auto&, const auto& n) { seen.push_back(n); });
    }
    ASSERT_EQ(pending.size(), 1u);
    pending[0].complete(1);
    // The build ran to its end, found itself unmounted, and its result landed nowhere.
    EXPECT_EQ(mountedAfterAwait, (std::vector<bool>{false}));
    EXPECT_TRUE(seen.empty());
}

TEST_F(AsyncTest, NotifierOperationAfterDisposalIsANoOp) {
    Container c;
    std::optional<QCoro::Task<bool>> op;
    {
        auto sub = c.listen(seriesProvider, [](const auto&, const auto&) {});
        pending[0].complete(1);
        EXPECT_EQ(c.read(seriesProvider).value(), std::vector<int>{1});
        op.emplace(c.read(seriesProvider.notifier()).addAnswer(10));
        pending[1].complete(5);
        EXPECT_EQ(c.read(seriesProvider).value(), (std::vector<int>{1, 15}));
        op.emplace(c.read(seriesProvider.notifier()).addAnswer(20));
    }
    settle();
    EXPECT_FALSE(c.exists(seriesProvider));
    pending[2].complete(5);  // the notifier is gone; the operation finds it unmounted
    EXPECT_FALSE(kivo::test::await(std::move(*op)));
    EXPECT_FALSE(c.exists(seriesProvider));
}

TEST_F(AsyncTest, AsyncNotifierOverriddenWithState) {
    Container c({seriesProvider.overrideWithState({4, 2})});
    auto sub = c.listen(seriesProvider, [](const auto&, const auto&) {});
    EXPECT_EQ(c.read(seriesProvider).value(), (std::vector<int>{4, 2}));
}

TEST_F(AsyncTest, FutureOverrideWithDataOrBuild) {
    Container byData({scoreProvider.overrideWithValue(42)});
    EXPECT_EQ(byData.read(scoreProvider).value(), 42);
    Container byBuild({scoreProvider.overrideWith([](Ref) -> QCoro::Task<int> { co_return 43; })});
    auto sub = keep(byBuild, scoreProvider);
    EXPECT_EQ(byBuild.read(scoreProvider).value(), 43);
    EXPECT_TRUE(pending.empty());
}

TEST_F(AsyncTest, FamilyArgumentOutlivesTheAwait) {
    Container c;
    auto s1 = keep(c, detailProvider(1));
    auto s2 = keep(c, detailProvider(2));
    ASSERT_EQ(pending.size(), 2u);
    pending[1].complete(20);
    pending[0].complete(10);
    EXPECT_EQ(c.read(detailProvider(1)).value(), "detail 1=10");
    EXPECT_EQ(c.read(detailProvider(2)).value(), "detail 2=20");
}

TEST_F(AsyncTest, PeekNeverStartsAnAsyncBuild) {
    Container c;
    EXPECT_EQ(c.peek(scoreProvider), nullptr);
    EXPECT_EQ(c.peek(detailProvider(1)), nullptr);
    EXPECT_TRUE(pending.empty());

    auto sub = keep(c, scoreProvider);
    auto loading = c.peek(scoreProvider);
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->isLoading());
    pending[0].complete(4);
    EXPECT_EQ(c.peek(scoreProvider)->value(), 104);

    c.invalidate(scoreProvider);
    auto refreshing = c.peek(scoreProvider);
    EXPECT_TRUE(refreshing->isRefreshing());
    EXPECT_EQ(refreshing->value(), 104);
    EXPECT_EQ(loading->displayState(), DisplayState::Loading);  // a peeked value stays as it was
    EXPECT_EQ(pending.size(), 2u);

    sub.cancel();
    settle();
    EXPECT_EQ(c.peek(scoreProvider), nullptr);
    EXPECT_EQ(pending.size(), 2u);
}

namespace at {
QCoro::Task<std::string> summaryBuild(Ref ref) {
    const int score = co_await ref.watchFuture(scoreProvider);
    co_return "score " + std::to_string(score);
}
inline const FutureProvider<std::string> summaryProvider{"summaryProvider", summaryBuild};
}  // namespace at

TEST_F(AsyncTest, AsyncHolderAwaitsAnotherAndReloadsWhenItRecomputes) {
    Container c;
    std::vector<AsyncValue<std::string>> seen;
    auto sub = c.listen(summaryProvider, [&](const auto&, const auto& n) { seen.push_back(n); });
    EXPECT_TRUE(c.read(summaryProvider).isLoading());
    ASSERT_EQ(pending.size(), 1u);
    pending[0].complete(5);
    EXPECT_EQ(c.read(summaryProvider).value(), "score 105");
    EXPECT_EQ(seen.size(), 1u);  // one build: the completion did not rebuild the summary

    c.invalidate(scoreProvider);
    auto v = c.read(summaryProvider);
    EXPECT_TRUE(v.isReloading());
    EXPECT_EQ(v.value(), "score 105");
    pending[1].fail("gone");
    v = c.read(summaryProvider);
    EXPECT_EQ(v.displayState(), DisplayState::Error);
    EXPECT_EQ(v.errorMessage(), "gone");
}

TEST_F(AsyncTest, ContainerFutureAwaitsData) {
    Container c;
    auto task = c.future(scoreProvider);
    ASSERT_EQ(pending.size(), 1u);
    pending[0].complete(3);
    EXPECT_EQ(kivo::test::await(std::move(task)), 103);
}

namespace at {
// QCoro 0.8's waitFor never returns for a task that threw: turn the outcome into a value.
QCoro::Task<std::string> outcome(QCoro::Task<int> task) {
    try {
        co_return std::to_string(co_await task);
    } catch (const DisposedError&) {
        co_return "disposed";
    }
}
}  // namespace at

TEST_F(AsyncTest, AwaitedHolderGoingWithItsContainerFailsTheAwait) {
    std::optional<QCoro::Task<int>> task;
    {
        Container c;
        task.emplace(c.future(scoreProvider));
    }
    EXPECT_EQ(kivo::test::await(outcome(std::move(*task))), "disposed");
}

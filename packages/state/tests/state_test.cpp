#include "state/container.h"

#include "completer.h"
#include "qt_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <tuple>

using namespace kivo::state;
using kivo::state::test::Completer;
using namespace std::chrono_literals;

namespace st {

// Counts of builds and disposals per holder name, reset per test.
inline std::map<std::string, int> builds;
inline std::map<std::string, int> disposals;

void track(Ref& ref, const std::string& name) {
    ++builds[name];
    ref.onDispose([name] { ++disposals[name]; });
}

struct Counter : Notifier<int> {
    int build() {
        auto r = ref();
        track(r, "counter");
        return 0;
    }
    void add(int n) { setState(state() + n); }
};
inline const NotifierProvider<Counter> counterProvider{"counterProvider"};

// C -> B -> A chain over the counter.
inline const Provider<int> cProvider{"cProvider", [](Ref& ref) {
                                         track(ref, "c");
                                         return ref.watch(counterProvider) * 10;
                                     }};
inline const Provider<int> bProvider{"bProvider", [](Ref& ref) {
                                         track(ref, "b");
                                         return ref.watch(cProvider) + 1;
                                     }};
inline const Provider<std::string> aProvider{"aProvider", [](Ref& ref) {
                                                 track(ref, "a");
                                                 return "a" + std::to_string(ref.watch(bProvider));
                                             }};

inline const Provider<int> keptProvider{"keptProvider",
                                        [](Ref& ref) {
                                            track(ref, "kept");
                                            return 7;
                                        },
                                        {.keepAlive = true}};

struct Keys {
    std::string userId;
    std::string theme;
    bool operator==(const Keys&) const = default;
};

struct KeysManager : Notifier<Keys> {
    Keys build() { return {"u1", "light"}; }
    void setUser(std::string u) {
        auto k = state();
        k.userId = std::move(u);
        setState(k);
    }
    void setTheme(std::string t) {
        auto k = state();
        k.theme = std::move(t);
        setState(k);
    }
};
inline const NotifierProvider<KeysManager> keysProvider{"keysProvider"};

inline const Provider<std::string> greetingProvider{"greetingProvider", [](Ref& ref) {
                                                        track(ref, "greeting");
                                                        return "hi " + ref.watch(keysProvider.select(&Keys::userId));
                                                    }};

inline const ProviderFamily<int, std::string> itemProvider{
    "itemProvider", [](Ref& ref, const int& id) {
        track(ref, "item" + std::to_string(id));
        return "item " + std::to_string(id);
    }};

using SlotKey = std::tuple<int, std::optional<int>>;
inline const ProviderFamily<SlotKey, std::string> slotProvider{
    "slotProvider", [](Ref& ref, const SlotKey& key) {
        track(ref, "slot");
        auto [id, index] = key;
        return std::to_string(id) + "/" + (index ? std::to_string(*index) : "-");
    }};

struct Fixture : ::testing::Test {
    void SetUp() override {
        builds.clear();
        disposals.clear();
    }
    // Lets the deferred dispose check run.
    static void settle() { kivo::test::spin(20ms); }
};

}  // namespace st

using namespace st;
using StateTest = st::Fixture;

TEST_F(StateTest, HolderIsCreatedOnFirstReadAndCachedWhileAlive) {
    Container c;
    EXPECT_FALSE(c.exists(keptProvider));
    EXPECT_EQ(c.read(keptProvider), 7);
    EXPECT_EQ(c.read(keptProvider), 7);
    EXPECT_EQ(builds["kept"], 1);
    EXPECT_TRUE(c.exists(keptProvider));
}

TEST_F(StateTest, ChangeRunsThroughADependencyChain) {
    Container c;
    std::vector<std::string> seen;
    auto sub = c.listen(aProvider, [&](const std::string&, const std::string& next) { seen.push_back(next); });
    EXPECT_EQ(c.read(aProvider), "a1");
    c.read(counterProvider.notifier()).add(2);
    EXPECT_EQ(c.read(aProvider), "a21");
    EXPECT_EQ(seen, (std::vector<std::string>{"a21"}));
    EXPECT_EQ(builds["a"], 2);
    EXPECT_EQ(builds["b"], 2);
    EXPECT_EQ(builds["c"], 2);
    EXPECT_EQ(builds["counter"], 1);
}

TEST_F(StateTest, LastWatcherLeavingDisposesTheWholeChain) {
    Container c;
    auto sub = c.listen(aProvider, [](const std::string&, const std::string&) {});
    settle();
    EXPECT_TRUE(c.exists(aProvider));
    EXPECT_TRUE(c.exists(counterProvider));
    sub.cancel();
    settle();
    EXPECT_FALSE(c.exists(aProvider));
    EXPECT_FALSE(c.exists(bProvider));
    EXPECT_FALSE(c.exists(cProvider));
    EXPECT_FALSE(c.exists(counterProvider));
    EXPECT_EQ(disposals["a"], 1);
    EXPECT_EQ(disposals["counter"], 1);
    // A new reader starts from scratch.
    EXPECT_EQ(c.read(counterProvider), 0);
}

TEST_F(StateTest, UnwatchedReadIsDisposedOnTheNextTurnButKeptAliveSurvives) {
    Container c;
    c.read(bProvider);
    c.read(keptProvider);
    EXPECT_TRUE(c.exists(bProvider));
    settle();
    EXPECT_FALSE(c.exists(bProvider));
    EXPECT_TRUE(c.exists(keptProvider));
    EXPECT_EQ(disposals["kept"], 0);
}

TEST_F(StateTest, WatcherMovingBetweenBuildsKeepsTheDependencyAlive) {
    Container c;
    auto sub = c.listen(aProvider, [](const std::string&, const std::string&) {});
    c.read(counterProvider.notifier()).add(1);
    c.read(counterProvider.notifier()).add(1);
    settle();
    EXPECT_EQ(disposals["counter"], 0);
    EXPECT_EQ(c.read(aProvider), "a21");
}

TEST_F(StateTest, FamilyKeysCompareByValue) {
    Container c;
    auto s1 = c.listen(itemProvider(1), [](const std::string&, const std::string&) {});
    auto s2 = c.listen(itemProvider(2), [](const std::string&, const std::string&) {});
    EXPECT_EQ(c.read(itemProvider(1)), "item 1");
    EXPECT_EQ(c.read(itemProvider(1)), "item 1");
    EXPECT_EQ(c.read(itemProvider(2)), "item 2");
    EXPECT_EQ(builds["item1"], 1);
    EXPECT_EQ(builds["item2"], 1);
    EXPECT_EQ(itemProvider(1).name(), "itemProvider(1)");

    c.invalidate(itemProvider(1));
    EXPECT_EQ(builds["item1"], 2);
    EXPECT_EQ(builds["item2"], 1);

    s1.cancel();
    settle();
    EXPECT_FALSE(c.exists(itemProvider(1)));
    EXPECT_TRUE(c.exists(itemProvider(2)));
}

TEST_F(StateTest, TupleKeysWithOptionalPart) {
    Container c;
    EXPECT_EQ(c.read(slotProvider({3, std::nullopt})), "3/-");
    EXPECT_EQ(c.read(slotProvider({3, 0})), "3/0");
    EXPECT_EQ(c.read(slotProvider({3, std::nullopt})), "3/-");
    EXPECT_EQ(builds["slot"], 2);
}

TEST_F(StateTest, SelectionRebuildsOnlyWhenTheFieldChanges) {
    Container c;
    auto sub = c.listen(greetingProvider, [](const std::string&, const std::string&) {});
    EXPECT_EQ(c.read(greetingProvider), "hi u1");
    c.read(keysProvider.notifier()).setTheme("dark");
    EXPECT_EQ(builds["greeting"], 1);
    c.read(keysProvider.notifier()).setUser("u2");
    EXPECT_EQ(builds["greeting"], 2);
    EXPECT_EQ(c.read(greetingProvider), "hi u2");
}

TEST_F(StateTest, ListenGivesPreviousAndNextWithoutRebuilding) {
    Container c;
    std::vector<std::pair<int, int>> calls;
    auto sub = c.listen(counterProvider, [&](int prev, int next) { calls.emplace_back(prev, next); });
    auto& n = c.read(counterProvider.notifier());
    n.add(1);
    n.add(0);  // same value: no call
    n.add(4);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 1}, {1, 5}}));
    EXPECT_EQ(builds["counter"], 1);

    std::vector<std::pair<std::string, std::string>> users;
    auto sel = c.listen(keysProvider.select(&Keys::userId),
                        [&](const std::string& p, const std::string& x) { users.emplace_back(p, x); });
    c.read(keysProvider.notifier()).setTheme("dark");
    c.read(keysProvider.notifier()).setUser("u9");
    EXPECT_EQ(users, (std::vector<std::pair<std::string, std::string>>{{"u1", "u9"}}));
}

TEST_F(StateTest, InvalidateRecomputesOnNextReadOrAtOnceWhenWatched) {
    Container c;
    c.read(keptProvider);
    c.invalidate(keptProvider);
    EXPECT_EQ(builds["kept"], 1);  // nobody watches: lazily
    c.read(keptProvider);
    EXPECT_EQ(builds["kept"], 2);
    EXPECT_EQ(disposals["kept"], 1);  // the previous build's onDispose ran

    auto sub = c.listen(bProvider, [](int, int) {});
    c.invalidate(bProvider);
    EXPECT_EQ(builds["b"], 2);  // watched: at once
    EXPECT_EQ(builds["c"], 1);
}

namespace st {
inline const Provider<int> failingProvider{"failingProvider", [](Ref&) -> int {
                                               throw std::runtime_error("no value here");
                                           }};
}

TEST_F(StateTest, FailedBuildRethrowsOnRead) {
    Container c;
    EXPECT_THROW(
        {
            try {
                c.read(failingProvider);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "no value here");
                throw;
            }
        },
        std::runtime_error);
}

// ---- overrides ----

namespace st {
struct Repo {
    std::string source;
    bool operator==(const Repo&) const = default;
};
inline const Provider<Repo> repoProvider{"repoProvider", [](Ref&) { return Repo{"real"}; }};
inline const Provider<std::string> screenProvider{"screenProvider", [](Ref& ref) {
                                                      return "from " + ref.watch(repoProvider).source;
                                                  }};
inline const Provider<std::string> currentItemProvider{
    "currentItemProvider",
    [](Ref&) -> std::string { throw std::logic_error("not implemented outside an item scope"); }};
}  // namespace st

TEST_F(StateTest, RootOverridesReplaceValuesAndBuilds) {
    Container byValue({repoProvider.overrideWithValue(Repo{"fake"})});
    EXPECT_EQ(byValue.read(screenProvider), "from fake");

    Container byBuild({repoProvider.overrideWith([](Ref&) { return Repo{"built fake"}; }),
                       counterProvider.overrideWithState(41)});
    EXPECT_EQ(byBuild.read(screenProvider), "from built fake");
    auto sub = byBuild.listen(counterProvider, [](int, int) {});
    byBuild.read(counterProvider.notifier()).add(1);
    EXPECT_EQ(byBuild.read(counterProvider), 42);

    Container real;
    EXPECT_EQ(real.read(screenProvider), "from real");
}

TEST_F(StateTest, FamilyOverrideCoversEveryKeyAndSingleKeyWins) {
    Container c({itemProvider(2).overrideWithValue("two"),
                 itemProvider.overrideWith([](Ref&, const int& id) { return "fake " + std::to_string(id); })});
    EXPECT_EQ(c.read(itemProvider(1)), "fake 1");
    EXPECT_EQ(c.read(itemProvider(2)), "two");
}

TEST_F(StateTest, ScopedOverrideAppliesToTheSubtreeAndDelegatesTheRest) {
    Container root;
    EXPECT_THROW(root.read(currentItemProvider), std::logic_error);
    auto sub = root.listen(counterProvider, [](int, int) {});
    root.read(counterProvider.notifier()).add(3);

    Container* first = root.createChild({currentItemProvider.overrideWithValue("first")});
    Container* second = root.createChild({currentItemProvider.overrideWithValue("second")});
    EXPECT_EQ(first->read(currentItemProvider), "first");
    EXPECT_EQ(second->read(currentItemProvider), "second");
    // Not overridden: the parent's instance, shared.
    EXPECT_EQ(first->read(counterProvider), 3);
    first->read(counterProvider.notifier()).add(1);
    EXPECT_EQ(root.read(counterProvider), 4);
    EXPECT_EQ(second->read(counterProvider), 4);
    EXPECT_EQ(builds["counter"], 1);
    EXPECT_EQ(first->parentScope(), &root);
    delete first;
    EXPECT_EQ(second->read(currentItemProvider), "second");
}

TEST_F(StateTest, DestroyingTheContainerDisposesEverything) {
    {
        Container c;
        c.read(keptProvider);
        auto sub = c.listen(aProvider, [](const std::string&, const std::string&) {});
        sub.cancel();
    }
    EXPECT_EQ(disposals["kept"], 1);
    EXPECT_EQ(disposals["a"], 1);
    EXPECT_EQ(disposals["counter"], 1);
}

TEST_F(StateTest, SubscriptionOutlivingItsContainerIsHarmless) {
    int calls = 0;
    Subscription sub;
    {
        Container c;
        sub = c.listen(counterProvider, [&](int, int) { ++calls; });
    }
    EXPECT_EQ(disposals["counter"], 1);  // the container took its holder with it
    EXPECT_TRUE(sub);
    sub.cancel();
    EXPECT_FALSE(sub);
    EXPECT_EQ(calls, 0);
}

// ---- peek ----

TEST_F(StateTest, PeekGivesTheCurrentValueAndCreatesNothing) {
    Container c;
    EXPECT_EQ(c.peek(keptProvider), nullptr);
    EXPECT_FALSE(c.exists(keptProvider));
    EXPECT_EQ(builds["kept"], 0);

    c.read(keptProvider);
    auto kept = c.peek(keptProvider);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, 7);
    EXPECT_EQ(builds["kept"], 1);

    // A dirty holder gives its last value: peeking starts no build.
    EXPECT_EQ(c.read(cProvider), 0);
    c.read(counterProvider.notifier()).add(1);
    auto stale = c.peek(cProvider);
    ASSERT_TRUE(stale);
    EXPECT_EQ(*stale, 0);
    EXPECT_EQ(builds["c"], 1);
    EXPECT_EQ(c.read(cProvider), 10);
    EXPECT_EQ(builds["c"], 2);

    // Peeking is no watch: the unwatched holders go on the next turn all the same.
    settle();
    EXPECT_EQ(c.peek(cProvider), nullptr);
    EXPECT_EQ(c.peek(counterProvider), nullptr);
    EXPECT_EQ(disposals["c"], 2);
    EXPECT_TRUE(c.peek(keptProvider));

    // A failed build has no value to give.
    EXPECT_THROW(c.read(failingProvider), std::runtime_error);
    EXPECT_TRUE(c.exists(failingProvider));
    EXPECT_EQ(c.peek(failingProvider), nullptr);
}

TEST_F(StateTest, PeekFindsFamilyInstancesByKeyAndRespectsScopes) {
    Container root;
    auto sub = root.listen(itemProvider(1), [](const std::string&, const std::string&) {});
    auto one = root.peek(itemProvider(1));
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, "item 1");
    EXPECT_EQ(root.peek(itemProvider(2)), nullptr);
    EXPECT_EQ(builds["item2"], 0);
    EXPECT_EQ(root.peek(slotProvider({1, std::nullopt})), nullptr);

    root.read(repoProvider);
    Container* scope = root.createChild({repoProvider.overrideWithValue(Repo{"fake"})});
    // Overridden in the scope and not created there yet: the parent's value is not the scope's.
    EXPECT_EQ(scope->peek(repoProvider), nullptr);
    EXPECT_EQ(scope->read(repoProvider).source, "fake");
    EXPECT_EQ(scope->peek(repoProvider)->source, "fake");
    EXPECT_EQ(root.peek(repoProvider)->source, "real");
    // Not overridden: the parent's instance.
    EXPECT_EQ(*scope->peek(itemProvider(1)), "item 1");
}

namespace st {
inline std::optional<Ref> peekingRef;
inline const Provider<int> peekingProvider{"peekingProvider", [](Ref& ref) {
                                               track(ref, "peeking");
                                               peekingRef = ref;
                                               auto counter = ref.peek(counterProvider);
                                               return counter ? *counter : -1;
                                           }};
}  // namespace st

TEST_F(StateTest, PeekFromABuildAddsNoDependency) {
    {
        Container c;
        auto sub = c.listen(peekingProvider, [](int, int) {});
        EXPECT_EQ(c.read(peekingProvider), -1);
        EXPECT_FALSE(c.exists(counterProvider));

        auto counter = c.listen(counterProvider, [](int, int) {});
        c.read(counterProvider.notifier()).add(5);
        EXPECT_EQ(builds["peeking"], 1);  // the counter's change does not rebuild the peeker
        c.invalidate(peekingProvider);
        EXPECT_EQ(c.read(peekingProvider), 5);
        EXPECT_EQ(builds["peeking"], 2);
    }
    // The container is gone: a kept Ref peeks nothing, and does not throw.
    ASSERT_TRUE(peekingRef);
    EXPECT_EQ(peekingRef->peek(counterProvider), nullptr);
    peekingRef.reset();
}

#include "state/qml_screen.h"

#include "state/navigator_holder.h"

#include "qt_test_helpers.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace kivo::state;
using namespace std::chrono_literals;

namespace screen {

struct Counter : Notifier<int> {
    int build() { return 0; }
    void add() { setState(state() + 1); }
};
inline const NotifierProvider<Counter> counterProvider{"screenCounterProvider"};
inline const ProviderFamily<int, int> doubledProvider{
    "screenDoubledProvider", [](Ref& ref, const int& factor) { return ref.watch(counterProvider) * factor; }};

// A screen over doubledProvider(factor): what it saw, and an operation.
class DoubledScreen : public ScreenModel {
public:
    using ScreenModel::leaveScreen;
    using ScreenModel::mayAct;
    int factor = 2;
    std::vector<int> seen;
    int binds = 0;
    void add() {
        if (auto c = notifier(counterProvider.notifier())) c->add();
    }
    void setFactor(int f) {
        factor = f;
        rebind();
    }

protected:
    void bind() override {
        ++binds;
        watch(doubledProvider(factor), [this](int v) { seen.push_back(v); });
    }
};

// A value that counts its copies (a list of 10,000 records stands for it).
struct Heavy {
    static inline int copies = 0;
    int n = 0;
    Heavy() = default;
    explicit Heavy(int v) : n(v) {}
    Heavy(const Heavy& o) : n(o.n) { ++copies; }
    Heavy& operator=(const Heavy& o) {
        n = o.n;
        ++copies;
        return *this;
    }
    Heavy(Heavy&&) noexcept = default;
    Heavy& operator=(Heavy&&) noexcept = default;
    bool operator==(const Heavy&) const = default;
};
inline const Provider<Heavy> heavyProvider{"screenHeavyProvider", [](Ref&) { return Heavy{7}; }};

class HeavyScreen : public ScreenModel {
public:
    std::vector<const Heavy*> seen;

protected:
    void bind() override {
        watch(heavyProvider, [this](const Heavy& h) { seen.push_back(&h); });
    }
};

}  // namespace screen

using screen::DoubledScreen;

// Every screen watching a holder is handed the value the holder holds, not a copy of it.
TEST(ScreenModel, AWatchedValueIsHandedOverWithoutACopy) {
    Container c;
    screen::HeavyScreen a, b;
    screen::Heavy::copies = 0;
    a.setContainer(&c);
    b.setContainer(&c);
    ASSERT_EQ(a.seen.size(), 1u);
    ASSERT_EQ(b.seen.size(), 1u);
    EXPECT_EQ(a.seen[0], b.seen[0]);
    EXPECT_EQ(a.seen[0]->n, 7);
    EXPECT_EQ(screen::Heavy::copies, 0);
}

TEST(ScreenModel, WatchesWhileBoundAndItsDeathLetsTheHolderGo) {
    Container c;
    auto model = std::make_unique<DoubledScreen>();
    EXPECT_EQ(model->binds, 0);  // no container yet
    model->setContainer(&c);
    EXPECT_EQ(model->seen, std::vector<int>{0});
    model->add();
    model->add();
    EXPECT_EQ(model->seen, (std::vector<int>{0, 2, 4}));

    // New inputs: the old subscription is gone before the new one starts.
    model->setFactor(10);
    EXPECT_EQ(model->binds, 2);
    EXPECT_EQ(model->seen, (std::vector<int>{0, 2, 4, 20}));
    kivo::test::spin(20ms);
    EXPECT_FALSE(c.exists(screen::doubledProvider(2)));
    EXPECT_TRUE(c.exists(screen::doubledProvider(10)));

    model.reset();
    kivo::test::spin(20ms);
    EXPECT_FALSE(c.exists(screen::doubledProvider(10)));
}

TEST(ScreenModel, WithoutAContainerOperationsDoNothing) {
    DoubledScreen model;
    model.add();
    EXPECT_TRUE(model.seen.empty());
    Container c;
    model.setContainer(&c);
    model.setContainer(nullptr);  // unbound again
    model.add();
    EXPECT_EQ(c.read(screen::counterProvider), 0);
}

TEST(ScreenModel, ADeadContainerLeavesTheModelUnbound) {
    DoubledScreen model;
    {
        Container c;
        model.setContainer(&c);
        EXPECT_EQ(model.seen, std::vector<int>{0});
    }
    EXPECT_EQ(model.container(), nullptr);
    model.add();
}

TEST(ScreenModel, AsyncDisplayFollowsTheScreenRule) {
    EXPECT_EQ(asyncDisplay(AsyncValue<int>::loading()), AsyncDisplay::Loading);
    EXPECT_EQ(asyncDisplay(AsyncValue<int>::data(1)), AsyncDisplay::Data);
    EXPECT_EQ(asyncDisplay(AsyncValue<int>::data(1).asRefreshing()), AsyncDisplay::Data);
    EXPECT_EQ(asyncDisplay(AsyncValue<int>::data(1).asReloading()), AsyncDisplay::Loading);
    EXPECT_EQ(asyncDisplay(AsyncValue<int>::fromException(std::runtime_error("x"))), AsyncDisplay::Error);
}

TEST(ScreenModel, FindsTheContainerOfItsQmlContext) {
    QQmlEngine engine;
    Container c;
    setContextContainer(engine.rootContext(), &c);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject {}", QUrl());
    std::unique_ptr<QObject> parent(component.create());
    ASSERT_TRUE(parent);
    EXPECT_EQ(contextContainer(parent.get()), &c);

    // A model created by QML binds once it is complete, with its context's container.
    DoubledScreen model;
    QQmlEngine::setContextForObject(&model, engine.rootContext());
    model.classBegin();
    EXPECT_TRUE(model.seen.empty());
    model.componentComplete();
    EXPECT_EQ(model.container(), &c);
    EXPECT_EQ(model.seen, std::vector<int>{0});
}

// A subtree gets a scope through a child context: a model created there binds to the scope's
// value, one beside it to the root's.
TEST(ScreenModel, AChildContextGivesItsSubtreeAScope) {
    QQmlEngine engine;
    Container root;
    setContextContainer(engine.rootContext(), &root);
    Container* scope = root.createChild({screen::doubledProvider(2).overrideWithValue(7)});
    QQmlContext child(engine.rootContext());
    setContextContainer(&child, scope);

    auto make = [](QQmlContext* context) {
        auto model = std::make_unique<DoubledScreen>();
        QQmlEngine::setContextForObject(model.get(), context);
        model->classBegin();
        model->componentComplete();
        return model;
    };
    auto inScope = make(&child);
    auto outside = make(engine.rootContext());
    EXPECT_EQ(inScope->container(), scope);
    EXPECT_EQ(inScope->seen, std::vector<int>{7});
    EXPECT_EQ(outside->seen, std::vector<int>{0});
}

// Whether a screen may act: only from the top route once it has entered, never after its one
// move; a screen outside a navigator view, or a module without a navigator, always may.
TEST(ScreenModel, MayActOnlyFromTheTopRouteOnceEntered) {
    using kivo::platform::Navigator;
    using kivo::platform::Route;
    Navigator nav;
    nav.push(Route::page("below", "qrc:/below.qml"));
    const quint64 below = nav.topRouteId();
    nav.entranceFinished(below);
    nav.push(Route::page("top", "qrc:/top.qml"));
    const quint64 top = nav.topRouteId();

    Container withNav({navigatorProvider.overrideWithValue(&nav)});
    Container withoutNav;
    struct Case {
        const char* name;
        Container* container;
        QVariant routeId;  // the kivoRouteId property, unset for none
        bool entered;
        bool left;
        bool expected;
    };
    const std::vector<Case> cases{
        // Before the top route has entered (nothing ends an entrance again).
        {"top, still entering", &withNav, QVariant::fromValue(top), false, false, false},
        {"outside a navigator view", &withNav, QVariant(), false, false, true},
        {"unbound", nullptr, QVariant(), true, false, false},
        {"no navigator", &withoutNav, QVariant::fromValue(top), true, false, true},
        {"top, entered", &withNav, QVariant::fromValue(top), true, false, true},
        {"covered", &withNav, QVariant::fromValue(below), true, false, false},
        {"top, after its move", &withNav, QVariant::fromValue(top), true, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.entered) nav.entranceFinished(top);
        DoubledScreen model;
        if (k.routeId.isValid()) model.setProperty("kivoRouteId", k.routeId);
        if (k.container) model.setContainer(k.container);
        if (k.left) model.leaveScreen();
        EXPECT_EQ(model.mayAct(), k.expected);
    }
}

// The route of an object is found up its parents.
TEST(ScreenModel, RouteIdIsFoundUpTheParents) {
    QObject slot;
    slot.setProperty("kivoRouteId", QVariant::fromValue(quint64{42}));
    QObject page(&slot);
    DoubledScreen model;
    model.setParent(&page);
    EXPECT_EQ(routeIdOf(&model), 42u);
    model.setParent(nullptr);
    EXPECT_EQ(routeIdOf(&model), 0u);
}

// What an id's text gives: decimal whole numbers within 64 bits (surrounding spaces and a
// sign allowed, as QString::toLongLong reads them), nothing else.
TEST(ScreenModel, ParseIdTakesOnlyWholeDecimalNumbersWithin64Bits) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> id;
    };
    const Case cases[] = {
        {"7", 7},
        {"0", 0},
        {"9007199254740993", 9007199254740993LL},  // above 2^53: no JavaScript number holds it
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-3", -3},
        {"+3", 3},
        {" 42 ", 42},
        {"007", 7},
        {"9223372036854775808", std::nullopt},  // one past the largest
        {"", std::nullopt},
        {" ", std::nullopt},
        {"7x", std::nullopt},
        {"x7", std::nullopt},
        {"4 2", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"1,000", std::nullopt},
        {"-", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(parseId(QString::fromLatin1(k.text)), k.id);
    }
    EXPECT_EQ(parseId(QString()), std::nullopt);
}

namespace screen {
// A screen over one id: what it bound with.
class IdScreen : public IdScreenModel {
public:
    using IdScreenModel::id;
    std::vector<std::optional<std::int64_t>> bound;

protected:
    void bind() override { bound.push_back(id()); }
};
}  // namespace screen

// New text is parsed once, announced once and binds the screen again; the same text again
// does nothing; text that is no id leaves the screen bound without one.
TEST(ScreenModel, IdScreenParsesItsTextAndBindsAgainOnlyWhenItChanges) {
    Container c;
    screen::IdScreen model;
    int changes = 0;
    QObject::connect(&model, &IdScreenModel::idChanged, [&] { ++changes; });
    model.setContainer(&c);
    EXPECT_EQ(model.bound, (std::vector<std::optional<std::int64_t>>{std::nullopt}));
    model.setIdText(QStringLiteral("9007199254740993"));
    EXPECT_EQ(model.idText(), QStringLiteral("9007199254740993"));
    EXPECT_EQ(model.id(), 9007199254740993LL);
    model.setIdText(QStringLiteral("9007199254740993"));
    EXPECT_EQ(changes, 1);
    model.setIdText(QStringLiteral("7x"));
    EXPECT_EQ(model.id(), std::nullopt);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(model.bound, (std::vector<std::optional<std::int64_t>>{std::nullopt, 9007199254740993LL,
                                                                     std::nullopt}));
}

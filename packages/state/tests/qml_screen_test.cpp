#include "state/qml_screen.h"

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

}  // namespace screen

using screen::DoubledScreen;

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

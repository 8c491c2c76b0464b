#include "state/qml_bridge.h"

#include "completer.h"
#include "qt_test_helpers.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>

#include <gtest/gtest.h>

#include <boost/describe.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace kivo::state;
using kivo::state::test::Completer;
using namespace std::chrono_literals;

namespace qt {

struct Entry {
    KIVO_RECORD(Entry)
    std::string title;
    int score = 0;
    bool operator==(const Entry&) const = default;
};
BOOST_DESCRIBE_STRUCT(Entry, (), (title, score))

inline std::vector<Completer<int>> pending;
inline int listDisposals = 0;
inline int answersDestroyed = 0;

QCoro::Task<std::vector<Entry>> listBuild(Ref ref) {
    ref.onDispose([] { ++listDisposals; });
    Completer<int> c;
    pending.push_back(c);
    const int n = co_await c.wait();
    std::vector<Entry> out;
    for (int i = 0; i < n; ++i) out.push_back({"e" + std::to_string(i), i * 10});
    co_return out;
}
inline const FutureProvider<std::vector<Entry>> qmlListProvider{"qmlListProvider", listBuild};

struct Answers : Notifier<std::vector<Entry>> {
    ~Answers() override { ++answersDestroyed; }
    std::vector<Entry> build(const int& serie) { return {{"serie " + std::to_string(serie), 0}}; }
    void addAnswer(const Entry& e) {
        auto s = state();
        s.push_back(e);
        setState(s);
    }
    int count() { return static_cast<int>(state().size()); }
    QCoro::Task<int> submit(int bonus) {
        auto keep = guard();
        Completer<int> c;
        pending.push_back(c);
        const int v = co_await c.wait();
        if (!mounted()) co_return -1;
        co_return v + bonus + static_cast<int>(state().size());
    }
};
inline const NotifierProviderFamily<Answers, int> qmlAnswersProvider{"qmlAnswersProvider"};

inline const Provider<QString> qmlScopedProvider{"qmlScopedProvider", [](Ref&) { return QString("root"); }};

struct Fixture : ::testing::Test {
    static void SetUpTestSuite() {
        registerQmlTypes("KivoStateTest");
        KIVO_EXPOSE(qmlListProvider);
        KIVO_EXPOSE(qmlAnswersProvider)
            .operation("addAnswer", &Answers::addAnswer)
            .operation("count", &Answers::count)
            .operation("submit", &Answers::submit);
        KIVO_EXPOSE(qmlScopedProvider);
    }
    void SetUp() override {
        pending.clear();
        listDisposals = 0;
        answersDestroyed = 0;
        setContextContainer(engine.rootContext(), &container);
    }
    void TearDown() override {
        for (std::size_t i = 0; i < pending.size(); ++i)
            if (pending[i].waiting()) pending[i].complete(0);
        pending.clear();
    }

    std::unique_ptr<QObject> create(const QByteArray& qml, QQmlContext* context = nullptr) {
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport KivoStateTest\n" + qml, QUrl("inline.qml"));
        std::unique_ptr<QObject> obj(component.create(context));
        EXPECT_TRUE(obj) << component.errorString().toStdString();
        return obj;
    }

    Container container;
    QQmlEngine engine;
};

}  // namespace qt

using namespace qt;
using QmlBridgeTest = qt::Fixture;

TEST_F(QmlBridgeTest, AsyncHolderDataArrivesAndLeavingDisposesIt) {
    auto obj = create(R"(
        HolderWatch {
            holder: "qmlListProvider"
            property int count: status === "data" ? data.length : -1
            property string firstTitle: status === "data" && data.length > 0 ? data[0].title : ""
        })");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->property("status").toString(), "loading");
    EXPECT_EQ(obj->property("count").toInt(), -1);
    ASSERT_EQ(pending.size(), 1u);
    pending[0].complete(2);
    EXPECT_EQ(obj->property("status").toString(), "data");
    EXPECT_EQ(obj->property("count").toInt(), 2);
    EXPECT_EQ(obj->property("firstTitle").toString(), "e0");

    container.invalidate(qmlListProvider);
    EXPECT_EQ(obj->property("status").toString(), "data");  // refreshing keeps the data view
    EXPECT_TRUE(obj->property("refreshing").toBool());
    pending[1].fail("offline");
    EXPECT_EQ(obj->property("status").toString(), "error");
    EXPECT_EQ(obj->property("error").toString(), "offline");

    kivo::test::spin(20ms);
    EXPECT_TRUE(container.exists(qmlListProvider));
    obj.reset();
    kivo::test::spin(20ms);
    EXPECT_FALSE(container.exists(qmlListProvider));
    EXPECT_EQ(listDisposals, 2);  // the two builds
}

TEST_F(QmlBridgeTest, FamilyArgumentsAndOperations) {
    auto obj = create(R"(
        HolderWatch {
            id: w
            holder: "qmlAnswersProvider"
            args: [12]
            property int lastSubmit: 0
            function add() { invoke("addAnswer", { title: "knee", score: 3 }) }
            function count() { return invoke("count") }
            function submit() { invoke("submit", 5).then(function(v) { w.lastSubmit = v }) }
        })");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->property("status").toString(), "data");
    auto data = obj->property("data").toList();
    ASSERT_EQ(data.size(), 1);
    EXPECT_EQ(data[0].toMap().value("title").toString(), "serie 12");

    QMetaObject::invokeMethod(obj.get(), "add");
    data = obj->property("data").toList();
    ASSERT_EQ(data.size(), 2);
    EXPECT_EQ(data[1].toMap().value("title").toString(), "knee");
    EXPECT_EQ(data[1].toMap().value("score").toInt(), 3);
    EXPECT_EQ(container.read(qmlAnswersProvider(12)).size(), 2u);
    EXPECT_EQ(container.read(qmlAnswersProvider(13)).size(), 1u);  // another key, another instance

    QVariant n;
    QMetaObject::invokeMethod(obj.get(), "count", Q_RETURN_ARG(QVariant, n));
    EXPECT_EQ(n.toInt(), 2);

    QMetaObject::invokeMethod(obj.get(), "submit");
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(obj->property("lastSubmit").toInt(), 0);
    pending[0].complete(100);
    EXPECT_EQ(obj->property("lastSubmit").toInt(), 107);
}

TEST_F(QmlBridgeTest, BadOperationArgumentsRaiseAScriptErrorAndChangeNothing) {
    auto obj = create(R"(
        HolderWatch {
            holder: "qmlAnswersProvider"
            args: [1]
            property string caught: ""
            function bad() {
                try { invoke("addAnswer", { title: "x", score: "many" }) } catch (e) { caught = e.message }
                try { invoke("nope") } catch (e) { caught += "|" + e.message }
            }
        })");
    ASSERT_TRUE(obj);
    QMetaObject::invokeMethod(obj.get(), "bad");
    const auto caught = obj->property("caught").toString();
    EXPECT_TRUE(caught.contains("score")) << caught.toStdString();
    EXPECT_TRUE(caught.contains("unknown operation nope")) << caught.toStdString();
    EXPECT_EQ(container.read(qmlAnswersProvider(1)).size(), 1u);
}

TEST_F(QmlBridgeTest, DestroyedWhileAnOperationAwaits) {
    QQmlPropertyMap probe;
    probe.insert("late", -100);
    engine.rootContext()->setContextProperty("probe", &probe);
    auto obj = create(R"(
        HolderWatch {
            holder: "qmlAnswersProvider"; args: [4]
            function submit() { invoke("submit", 1).then(function(v) { probe.late = v }) }
        })");
    ASSERT_TRUE(obj);
    QMetaObject::invokeMethod(obj.get(), "submit");
    obj.reset();
    kivo::test::spin(20ms);
    EXPECT_FALSE(container.exists(qmlAnswersProvider(4)));
    EXPECT_EQ(answersDestroyed, 0);  // the awaiting operation keeps its notifier
    ASSERT_EQ(pending.size(), 1u);
    pending[0].complete(1);  // the notifier is unmounted and the completion gone: nothing happens
    EXPECT_EQ(answersDestroyed, 1);
    EXPECT_EQ(probe.value("late").toInt(), -100);
}

TEST_F(QmlBridgeTest, ScopeGivenToASubtreeThroughAChildContext) {
    Container* scope = container.createChild({qmlScopedProvider.overrideWithValue(QString("item"))});
    QQmlContext child(engine.rootContext());
    setContextContainer(&child, scope);
    auto inScope = create(R"(HolderWatch { holder: "qmlScopedProvider" })", &child);
    auto outside = create(R"(HolderWatch { holder: "qmlScopedProvider" })");
    ASSERT_TRUE(inScope && outside);
    EXPECT_EQ(inScope->property("data").toString(), "item");
    EXPECT_EQ(outside->property("data").toString(), "root");
}

TEST_F(QmlBridgeTest, UnknownHolderIsAnErrorState) {
    auto obj = create(R"(HolderWatch { holder: "noSuchProvider" })");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->property("status").toString(), "error");
    EXPECT_TRUE(obj->property("error").toString().contains("noSuchProvider"));
}

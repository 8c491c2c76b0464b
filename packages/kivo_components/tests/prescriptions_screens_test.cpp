// The prescriptions list in a real window against a real server on 127.0.0.1: loading,
// failure, the sections with their flat numbering, the placeholder picture, the empty list,
// and the tap that opens the player. Screenshots go to <build>/screenshots/.

#include "kivo_components/features/prescriptions_common/prescriptions_providers.h"
#include "kivo_components/features/prescriptions/prescriptions_screens.h"
#include "kivo_components/common_widgets/media/media_holders.h"
#include "kivo_components/keys/module_keys_manager.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/routing/routes.h"

#include "platform/navigation/navigator.h"
#include "state/qml_bridge.h"

#include "support/quick_fixture.h"
#include "support/text_fit.h"
#include "qt_test_helpers.h"
#include "test_server.h"
#include "test_cores.h"
#include "support/module_keys_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace kivo::components;
using kivo::api::ordered_json;
using kivo::test::QuickFixture;
using kivo::test::waitUntil;

namespace {

const QColor kSolid(0x10, 0x60, 0xA0);

ordered_json exercise(std::int64_t id, std::string name, std::string image) {
    return {{"id", id}, {"name", name}, {"is_bilateral", false}, {"recommended_duration", 30},
            {"exercise_image", image}, {"exercise_cues", ordered_json::array()}};
}

ordered_json segment(std::int64_t id, std::string label, ordered_json exercises) {
    return {{"body_segment_id", id}, {"status", "RED"}, {"label", label}, {"prescribed_execises", exercises}};
}

// Holds the list request until released (from the GUI thread).
class Gate {
public:
    void close() {
        std::lock_guard l(m_);
        open_ = false;
    }
    void release() {
        {
            std::lock_guard l(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void pass() {
        std::unique_lock l(m_);
        cv_.wait_for(l, kivo::test::scaled(std::chrono::seconds(20)), [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = true;
};

void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (item->objectName() == name) out.push_back(item);
    for (QQuickItem* child : item->childItems()) collect(child, name, out);
}

class PrescriptionsScreen : public ::testing::Test {
protected:
    PrescriptionsScreen() {
        server.raw().set_keep_alive_max_count(1);
        const std::string base = server.baseUrl();
        server.get("/api/v1/body_segments/body_segment_exercises",
                   [this](const httplib::Request&, httplib::Response& res) {
                       gate.pass();
                       std::lock_guard l(m);
                       res.status = status;
                       res.set_content(body, "application/json");
                   });
        QFile picture(QStringLiteral(":/Kivo/assets/prescriptions_thumbnail.png"));
        picture.open(QIODevice::ReadOnly);
        const std::string bytes = picture.readAll().toStdString();
        // One colour edge to edge, so that a corner shows whether the picture was cut.
        QByteArray solid;
        {
            QImage image(300, 300, QImage::Format_RGB32);
            image.fill(kSolid);
            QBuffer buffer(&solid);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        server.get("/media/solid.png", [bytes = solid.toStdString()](const httplib::Request&, httplib::Response& res) {
            res.set_content(bytes, "image/png");
        });
        server.get("/media/.*", [bytes](const httplib::Request&, httplib::Response& res) {
            res.set_content(bytes, "image/png");
        });
        // Two segments of 2 and 3 exercises; the second exercise has no picture.
        const std::string pic = base + "/media/e.png";
        setList(ordered_json::array(
            {segment(2, "Shoulders",
                     ordered_json::array({exercise(201, "Wall Angels", pic), exercise(202, "Arm Circles", "")})),
             segment(5, "Hips", ordered_json::array({exercise(210, "Hip Flexor Stretch", pic),
                                                     exercise(211, "Ninety Ninety Switch", pic),
                                                     exercise(212, "Figure Four Stretch", pic)}))}));
    }
    void TearDown() override { gate.release(); }

    void setList(const ordered_json& segments, int code = 200) {
        std::lock_guard l(m);
        status = code;
        body = code == 200 ? ordered_json{{"result", segments}}.dump() : "down";
    }

    void start() {
        ModuleKeys keys = kivo::test::moduleKeys(server.baseUrl(), "prescriptions");
        c = std::make_unique<kivo::state::Container>(std::vector<kivo::state::Override>{
            moduleKeysManagerProvider.overrideWithState(keys),
            mediaCacheDirectoryProvider.overrideWithValue(cacheDir.path()),
            navigatorProvider.overrideWithValue(&nav),
        });
        kivo::state::setContextContainer(f.engine().rootContext(), c.get());
        nav.push(prescriptionsRoute());
        ASSERT_TRUE(f.loadUrl(QUrl(kivo::components::qmlUrl(
            QStringLiteral("features/prescriptions/PrescriptionsPage.qml")))))
            << f.errors().toStdString();
    }

    QList<QQuickItem*> all(const QString& objectName) {
        QList<QQuickItem*> out;
        collect(f.view().contentItem(), objectName, out);
        return out;
    }
    bool visible(const QString& objectName) {
        QQuickItem* item = f.find(objectName);
        return item && item->isVisible();
    }
    QString text(const QString& objectName) {
        QQuickItem* item = f.find(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    kivo::test::TestServer server;
    std::mutex m;
    int status = 200;
    std::string body;
    Gate gate;
    QTemporaryDir cacheDir;
    kivo::platform::Navigator nav;
    std::unique_ptr<kivo::state::Container> c;
    QuickFixture f;
};

}  // namespace

TEST_F(PrescriptionsScreen, SkeletonWhileTheListLoads) {
    gate.close();
    start();
    ASSERT_TRUE(waitUntil([this] { return visible("prescriptionsLoadingList"); }));
    EXPECT_EQ(all("prescriptionsLoadingBack").size(), 1);
    f.settle(std::chrono::milliseconds(700));
    f.grab("prescriptions-loading");
    gate.release();
    ASSERT_TRUE(waitUntil([this] { return visible("prescriptionsContentList"); }));
    EXPECT_FALSE(visible("prescriptionsLoadingList"));
}

TEST_F(PrescriptionsScreen, FailureShowsTheErrorScreen) {
    setList({}, 500);
    start();
    ASSERT_TRUE(waitUntil([this] { return visible("errorScreen"); }));
    EXPECT_FALSE(visible("prescriptionsContentList"));
    f.grab("prescriptions-error");
}

TEST_F(PrescriptionsScreen, ItemsAreNumberedAcrossSegmentsAndTheFourthOpensIndexThree) {
    start();
    ASSERT_TRUE(waitUntil([this] { return all("prescribedExeciseItem").size() == 5; }));
    QList<int> numbers;
    QStringList titles;
    for (QQuickItem* item : all("prescribedExeciseItem")) {
        numbers << item->property("flatIndex").toInt();
        titles << item->property("title").toString();
    }
    EXPECT_EQ(numbers, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(titles, (QStringList{"Wall Angels", "Arm Circles", "Hip Flexor Stretch",
                                   "Ninety Ninety Switch", "Figure Four Stretch"}));
    QStringList labels;
    for (QQuickItem* l : all("prescriptionsSectionLabel")) labels << l->property("text").toString();
    EXPECT_EQ(labels, (QStringList{"SHOULDERS", "HIPS"}));
    EXPECT_EQ(text("shadowedTitleText"), "Prescriptions");
    // The exercise without a picture shows the placeholder.
    const auto images = all("prescribedExeciseImage");
    ASSERT_EQ(images.size(), 5);
    EXPECT_EQ(kivo::test::mediaViewOf(images[1]), "empty");
    ASSERT_TRUE(waitUntil([&] { return kivo::test::mediaViewOf(images[0]) == "image"; }));
    f.grab("prescriptions-list");

    // The fourth item, in the second row.
    f.tap(all("prescribedExeciseCard")[3]);
    ASSERT_TRUE(waitUntil([this] { return nav.routeNames() == QStringList({"prescriptions", "prescription"}); }))
        << nav.routeNames().join(',').toStdString();
    EXPECT_EQ(nav.top()->arguments.value("index").toLongLong(), 3);
    EXPECT_EQ(nav.top()->arguments.value("prescribedExerciseId").toLongLong(), 211);
}

TEST_F(PrescriptionsScreen, TheTitleIsDrawnWholeAndPicturesHaveTheMediumCorners) {
    setList(ordered_json::array({segment(
        2, "Shoulders", ordered_json::array({exercise(201, "Wall Angels", server.baseUrl() + "/media/solid.png")}))}));
    start();
    ASSERT_TRUE(waitUntil([this] { return all("prescribedExeciseImage").size() == 1; }));
    // The title begins where the frame's content does, beside the back button, and nothing
    // of it is cut.
    QQuickItem* title = f.find("prescriptionsTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(f.sceneRect(title).top(), 72);
    EXPECT_EQ(f.visibleRect(title), f.sceneRect(title));

    QQuickItem* image = all("prescribedExeciseImage")[0];
    auto* picture = image->findChild<QQuickItem*>(QStringLiteral("cachedImagePicture"));
    ASSERT_TRUE(picture);
    ASSERT_TRUE(waitUntil([&] { return picture->isVisible() && picture->property("status").toInt() == 1; }));
    const QImage frame = f.grab("prescriptions-picture-corners");
    const QRect r = f.sceneRect(image).toRect();
    ASSERT_EQ(r.size(), QSize(150, 150));
    auto isSolid = [&](QPoint p) {
        const QColor c = frame.pixelColor(p);
        return std::abs(c.red() - kSolid.red()) + std::abs(c.green() - kSolid.green()) +
                   std::abs(c.blue() - kSolid.blue()) < 24;
    };
    // Drawn to its edges, cut at its corners: 5 px in from a corner lies outside a 20 px
    // radius (and inside a 10 px one).
    EXPECT_TRUE(isSolid(r.center()));
    EXPECT_TRUE(isSolid({r.center().x(), r.top() + 1}));
    EXPECT_TRUE(isSolid({r.left() + 1, r.center().y()}));
    for (QPoint corner : {QPoint(r.left() + 5, r.top() + 5), QPoint(r.right() - 5, r.top() + 5),
                          QPoint(r.left() + 5, r.bottom() - 5), QPoint(r.right() - 5, r.bottom() - 5)})
        EXPECT_FALSE(isSolid(corner)) << corner.x() << "," << corner.y();
}

TEST_F(PrescriptionsScreen, LargeTextWrapsTitlesAtWordsAndTheRowsMakeRoomForThem) {
    const std::string pic = server.baseUrl() + "/media/e.png";
    setList(ordered_json::array(
        {segment(5, "Hips", ordered_json::array({exercise(210, "Hip Flexor Stretch", pic),
                                                 exercise(211, "Ninety Ninety Switch", pic)})),
         segment(6, "Upper Back", ordered_json::array({exercise(220, "Seated Thoracic Rotation With Reach", pic),
                                                       exercise(221, "Cat Cow", pic)}))}));
    start();
    ASSERT_TRUE(waitUntil([this] { return all("prescribedExeciseItem").size() == 4; }));
    // The default theme keeps its rows: the cards, 12, and 44 for the titles.
    for (QQuickItem* row : all("prescriptionsRow")) EXPECT_EQ(row->height(), 150 + 12 + 44);
    EXPECT_EQ(kivo::test::textFaults(f.view().contentItem()).join('\n').toStdString(), "");

    f.theme().applyHostTheme(QVariant(), kivo::test::largeTextStyles());
    QStringList faults;
    EXPECT_TRUE(waitUntil([&] {
        faults = kivo::test::textFaults(f.view().contentItem());
        return faults.isEmpty() && all("prescriptionsRow").size() == 2;
    })) << faults.join('\n').toStdString();
    f.grab("prescriptions-large-text");
    const auto rows = all("prescriptionsRow");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_GT(rows[1]->height(), rows[0]->height());  // a title of three lines or more
}

TEST_F(PrescriptionsScreen, EmptyListShowsItsTextsUnderTheHeader) {
    setList(ordered_json::array({segment(1, "Neck", ordered_json::array())}));
    start();
    ASSERT_TRUE(waitUntil([this] { return visible("prescriptionsEmptyList"); }));
    EXPECT_EQ(text("prescriptionsEmptyTitle"), QString::fromUtf8("You won't have any prescriptions\u2026 yet!"));
    EXPECT_EQ(text("prescriptionsEmptyText"), "Complete your assessments to get exercises prescribed for you.");
    EXPECT_TRUE(visible("prescriptionsBackButton"));
    EXPECT_TRUE(all("prescribedExeciseItem").isEmpty());
    f.grab("prescriptions-empty");
}

TEST(PrescriptionsPageModel, LeavingWhileTheListLoadsAndComingBackFetchesAgain) {
    kivo::test::TestServer server;
    server.raw().set_keep_alive_max_count(1);
    std::atomic<int> served{0};
    server.get(".*", [&served](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        res.set_content(R"({"result": []})", "application/json");
        ++served;
    });
    ModuleKeys keys;
    keys.apiKey = "k";
    keys.userId = "u";
    keys.apiBaseUrl = server.baseUrl();
    kivo::state::Container c({moduleKeysManagerProvider.overrideWithState(keys)});
    {
        PrescriptionsPageModel page;
        page.setContainer(&c);
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    }  // the screen goes while its request runs
    ASSERT_TRUE(waitUntil([&] { return served == 1 && !c.exists(prescriptionsProvider); }));
    PrescriptionsPageModel again;
    again.setContainer(&c);
    ASSERT_TRUE(waitUntil([&] { return again.display() == kivo::state::AsyncDisplay::Data; }));
    EXPECT_TRUE(again.isEmpty());
    EXPECT_EQ(server.requestCount(), 2u);
}

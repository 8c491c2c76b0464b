// Expandable panels and tiles in a window, and the component gallery's screenshots.
#include "kivo_components/theme/kivo_theme.h"
#include "support/quick_fixture.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <cmath>

using kivo::test::QuickFixture;

namespace {

const char* kPanels = R"(
    import QtQuick
    import Kivo
    Item {
        property var calls: []
        KivoExpansionPanelList {
            objectName: "list"; width: 390
            onExpansionCallback: (i, open) => { const c = calls.slice(); c.push(i + ":" + open); calls = c }
            panels: [
                KivoExpansionPanelRadio { value: 0; canTapOnHeader: true
                    header: Component { Item { property bool isOpen; height: 48 } }
                    body: Component { Rectangle { height: 80; color: "red" } } },
                KivoExpansionPanelRadio { value: 1; canTapOnHeader: true
                    header: Component { Item { property bool isOpen; height: 48 } }
                    body: Component { Rectangle { height: 80; color: "red" } } },
                KivoExpansionPanelRadio { value: 2; canTapOnHeader: true
                    header: Component { Item { property bool isOpen; height: 48 } }
                    body: Component { Rectangle { height: 80; color: "red" } } },
                KivoExpansionPanelRadio { value: 3; canTapOnHeader: false
                    header: Component { Item { property bool isOpen; height: 48 } }
                    body: Component { Rectangle { height: 80; color: "red" } } }
            ]
        }
    })";

TEST(Panels, TapsRunTheToggleInOrder) {
    QuickFixture f;
    ASSERT_TRUE(f.loadQml(kPanels)) << f.errors().toStdString();
    const std::vector<std::pair<int, QStringList>> script = {
        {0, {"0:true"}},
        {2, {"0:true", "0:false", "2:true"}},
        {2, {"0:true", "0:false", "2:true", "2:false"}},
        {3, {"0:true", "0:false", "2:true", "2:false"}},  // header not tappable
    };
    for (const auto& [panel, expected] : script) {
        f.tap(f.find(QStringLiteral("expansionPanelHeader%1").arg(panel)));
        f.settle(std::chrono::milliseconds(300));
        EXPECT_EQ(f.root()->property("calls").toStringList(), expected) << "tap " << panel;
    }
    EXPECT_FALSE(f.find("list")->property("openValue").isValid());
}

TEST(Panels, BodyShowsOnlyWhileOpenAndUntappableHeadersAreAnnounced) {
    QuickFixture f;
    ASSERT_TRUE(f.loadQml(kPanels)) << f.errors().toStdString();
    QQuickItem* p1 = f.find("expansionPanel1");
    const qreal closed = p1->height();
    f.tap(f.find("expansionPanelHeader1"));
    // The body opens over an animation, which a loaded machine stretches.
    EXPECT_TRUE(kivo::test::waitUntil([&] { return std::abs(p1->height() - (closed + 80)) < 1e-9; }))
        << p1->height() << " against " << closed + 80;
    f.grab("panels-open");
    QQuickItem* icon = f.find("expansionPanelIcon3");
    ASSERT_TRUE(icon);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(icon);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), QString("Expand"));
}

TEST(Tiles, OpeningOneClosesTheOtherAndDisabledTilesStayClosed) {
    QuickFixture f;
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Item {
            ExpandedTileList {
                objectName: "tiles"; width: 390; height: 800; itemCount: 3
                tile: Component { ExpandedTile {
                    objectName: "tile" + index
                    enabled: index !== 2
                    title: Component { Text { text: "Question" } }
                    content: Component { Rectangle { height: 60; color: "orange" } } } }
            }
        })")) << f.errors().toStdString();
    f.settle(std::chrono::milliseconds(100));
    auto header = [&](int i) {
        QQuickItem* tile = f.find(QStringLiteral("tile%1").arg(i));
        return tile ? tile->findChild<QQuickItem*>("expandedTileHeader") : nullptr;
    };
    auto open = [&](int i) { return f.find(QStringLiteral("tile%1").arg(i))->property("isExpanded").toBool(); };
    ASSERT_TRUE(header(0) && header(1) && header(2));
    f.tap(header(0));
    f.settle();
    EXPECT_TRUE(open(0));
    f.tap(header(1));
    f.settle();
    EXPECT_FALSE(open(0));
    EXPECT_TRUE(open(1));
    f.grab("tiles-open");
    f.tap(header(1));
    f.settle();
    EXPECT_FALSE(open(1));
    f.tap(header(2));
    f.settle();
    EXPECT_FALSE(open(2));
}

TEST(Gallery, ScreenshotOfEveryState) {
    QuickFixture f;
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        ComponentGallery {})")) << f.errors().toStdString();
    struct Shot {
        const char* page;
        bool hideShadows;
        bool panelsOpen;
        const char* name;
    };
    const std::vector<Shot> shots = {
        {"frames", false, false, "gallery-frames"},
        {"buttons", false, false, "gallery-buttons"},
        {"buttons", true, false, "gallery-buttons-noshadow"},
        {"cards", false, false, "gallery-cards"},
        {"cards", true, false, "gallery-cards-noshadow"},
        {"feedback", false, false, "gallery-feedback"},
        {"lists", false, false, "gallery-lists"},
        {"panels", false, false, "gallery-panels-closed"},
        {"panels", false, true, "gallery-panels-open"},
        {"dialog", false, false, "gallery-dialog"},
    };
    QImage previous;
    for (const Shot& s : shots) {
        f.theme().applyHostTheme(QVariantMap{{"hide_drop_shadow", s.hideShadows}}, QVariant());
        f.root()->setProperty("page", QString(s.page));
        f.root()->setProperty("panelsOpen", s.panelsOpen);
        f.settle(std::chrono::milliseconds(600));
        const QImage image = f.grab(s.name);
        EXPECT_FALSE(image.isNull()) << s.name;
        // Each state draws something else than the one before it.
        EXPECT_NE(image, previous) << s.name;
        previous = image;
    }
    f.theme().reset();
}

}  // namespace

// The shared components in a real window: frames, dialog, shadows, icons, back/close.
#include "kivo_components/common_widgets/shadow_painter.h"
#include "kivo_components/kivo_components.h"
#include "kivo_components/routing/navigation_holders.h"
#include "kivo_components/theme/kivo_theme.h"
#include "kivo_components/routing/kivo_shell.h"
#include "kivo_components/routing/routes.h"
#include "support/fake_navigator.h"
#include "support/quick_fixture.h"

#include <QFontInfo>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

KIVO_IMPORT_QML_MODULES

using kivo::components::CloseModule;
using kivo::components::closeModuleProvider;
using kivo::components::navigatorProvider;
using kivo::test::QuickFixture;

namespace {

class Components : public ::testing::Test {
protected:
    // The module of the QML below: its navigator and its close routine.
    void useModule(kivo::platform::Navigator* nav, std::function<void()> onClose) {
        std::vector<kivo::state::Override> overrides{closeModuleProvider.overrideWithValue(CloseModule{std::move(onClose)})};
        if (nav) overrides.push_back(navigatorProvider.overrideWithValue(nav));
        module = std::make_unique<kivo::state::Container>(std::move(overrides));
        kivo::state::setContextContainer(f.engine().rootContext(), module.get());
    }
    std::unique_ptr<kivo::state::Container> module;
    QuickFixture f;
};

// Counts pixels in a region that differ from a colour by more than a tolerance.
int pixelsDifferentFrom(const QImage& image, QRect region, QColor colour, int tolerance = 6) {
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) > tolerance || std::abs(c.green() - colour.green()) > tolerance ||
                std::abs(c.blue() - colour.blue()) > tolerance)
                ++n;
        }
    return n;
}

TEST_F(Components, ScaffoldWithoutForegroundHasAWhiteSheetAndNoAppBar) {
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Item {
            KivoScaffold { anchors.fill: parent; backgroundColor: "#E7EBF4"; heightTop: 200 }
        })")) << f.errors().toStdString();
    QQuickItem* sheet = f.find("kivoScaffoldSheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(f.sceneRect(sheet).top(), 200);
    QQuickItem* appBar = f.find("kivoScaffoldAppBar");
    ASSERT_TRUE(appBar);
    EXPECT_EQ(appBar->property("item").value<QObject*>(), nullptr);
    const QImage img = f.grab("components-scaffold-empty");
    // The app bar position (24 from the sides, 48 from the top) shows only the page colour.
    EXPECT_EQ(pixelsDifferentFrom(img, QRect(24, 48, 390 - 48, 40), QColor("#E7EBF4"), 2), 0);
    EXPECT_EQ(img.pixelColor(195, 400), QColor(Qt::white));
}

// Content scrolled up under the header: the band of the back button shows only the page
// colour (nothing of the content beside the button), the content shows below the header.
TEST_F(Components, FramesClipScrolledContentBelowTheHeader) {
    // A red block that starts well above the frame's content area: a list scrolled up by 300.
    const char* block = "Flickable { id: list; objectName: \"scrolled\"; anchors.fill: parent; contentHeight: 3000; "
                        "contentY: 300; Rectangle { width: parent.width; height: 2300; color: \"#FF0000\" } }";
    struct Case {
        const char* name;
        QString frame;
        int bandTop, bandBottom;  // the header band beside the back button
    };
    const QString back = QStringLiteral("CustomBackButton { handleWithShell: false }");
    const Case cases[] = {
        {"app bar component",
         QStringLiteral("KivoScaffold { anchors.fill: parent; backgroundColor: \"#E7EBF4\"; heightTop: 200; "
                        "contentTopPadding: 72; flickable: list; appBar: Component { Row { %1 } } %2 }").arg(back, block),
         48, 82},
        {"app bar item",
         QStringLiteral("KivoScaffold { anchors.fill: parent; backgroundColor: \"#E7EBF4\"; heightTop: 200; "
                        "contentTopPadding: 72; flickable: list; appBarContent: Row { %1 } %2 }").arg(back, block),
         48, 82},
        {"stack frame",
         QStringLiteral("StackScaffold { anchors.fill: parent; backgroundColor: \"#E7EBF4\"; "
                        "foregroundColor: \"white\"; %1 }").arg(block),
         36, 107},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(f.loadQml(QStringLiteral("import QtQuick\nimport Kivo\nItem { %1 }").arg(k.frame)))
            << f.errors().toStdString();
        ASSERT_TRUE(f.find("scrolled"));
        const QImage img = f.grab(QStringLiteral("components-frame-clip-%1").arg(QString::fromLatin1(k.name).replace(' ', '-')));
        // Beside the back button (35 wide at x 24) up to the right edge of the app bar row.
        EXPECT_EQ(pixelsDifferentFrom(img, QRect(70, k.bandTop, 390 - 24 - 70, k.bandBottom - k.bandTop), QColor("#E7EBF4"), 8), 0);
        EXPECT_EQ(pixelsDifferentFrom(img, QRect(0, 0, 390, k.bandTop), QColor("#E7EBF4"), 8), 0);
        EXPECT_EQ(img.pixelColor(195, 400), QColor("#FF0000"));
    }
}

// Content that begins beside the app bar (a title at 72, the back button's bottom at 83) is
// drawn whole while nothing has scrolled; as it scrolls, the clip's top follows it down to
// the app bar's bottom and stays there. Content that begins below the app bar is never cut.
TEST_F(Components, FramesDrawContentWholeAtRestAndHideOnlyWhatScrollsUnderTheAppBar) {
    struct Case {
        int contentTop;
        qreal scrolled;
        qreal clipTop;
    };
    const Case cases[] = {{72, 0, 72}, {72, 5, 77}, {72, 11, 83}, {72, 300, 83}, {72, -30, 72},
                          {100, 0, 100}, {100, 300, 100}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "content at " << k.contentTop << ", scrolled " << k.scrolled);
        ASSERT_TRUE(f.loadQml(QStringLiteral(R"(
            import QtQuick
            import Kivo
            Item {
                KivoScaffold {
                    anchors.fill: parent
                    backgroundColor: "#E7EBF4"
                    heightTop: 220
                    contentTopPadding: %1
                    flickable: list
                    appBar: Component { Item { implicitHeight: 35; CustomBackButton { handleWithShell: false } } }
                    Flickable {
                        id: list
                        objectName: "list"
                        anchors.fill: parent
                        contentHeight: 3000
                        boundsBehavior: Flickable.DragAndOvershootBounds
                        Rectangle { objectName: "top"; width: parent.width; height: 2000; color: "#FF0000" }
                    }
                }
            })").arg(k.contentTop))) << f.errors().toStdString();
        QQuickItem* list = f.find("list");
        QQuickItem* top = f.find("top");
        ASSERT_TRUE(list && top);
        list->setProperty("contentY", k.scrolled);
        const qreal shownFrom = std::max(k.clipTop, k.contentTop - k.scrolled);
        EXPECT_EQ(f.sceneRect(top).top(), k.contentTop - k.scrolled);
        EXPECT_EQ(f.visibleRect(top).top(), shownFrom);
        // What the window shows agrees: the first red row.
        const QImage img = f.frame();
        EXPECT_EQ(img.pixelColor(195, int(shownFrom)), QColor("#FF0000"));
        EXPECT_EQ(img.pixelColor(195, int(shownFrom) - 1), QColor("#E7EBF4"));
    }
}

TEST_F(Components, FloatingButtonStraddlesTheBottomBarsEdge) {
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Item {
            KivoScaffold {
                anchors.fill: parent; backgroundColor: "#E7EBF4"; heightTop: 100
                appBar: Component { Row { CustomBackButton { objectName: "back"; handleWithShell: false } } }
                bottomBar: Component { PoweredByBottom { objectName: "bottom" } }
                floatingActionButton: Component { RoundedButton { objectName: "fab"; size: 56; icon: "assets/icon_arrow_next.svg" } }
            }
        })")) << f.errors().toStdString();
    QQuickItem* fab = f.find("fab");
    QQuickItem* bottom = f.find("bottom");
    QQuickItem* back = f.find("back");
    ASSERT_TRUE(fab && bottom && back);
    const QRectF fr = f.sceneRect(fab), br = f.sceneRect(bottom);
    EXPECT_DOUBLE_EQ(fr.center().y(), br.top());
    EXPECT_DOUBLE_EQ(fr.center().x(), 195);
    EXPECT_DOUBLE_EQ(br.bottom(), 844);
    EXPECT_EQ(f.sceneRect(back).topLeft(), QPointF(24, 48));
    f.grab("components-scaffold-full");
}

TEST_F(Components, DialogClosedByItsButtonCompletesWithFalseAndIgnoresTheBackdrop) {
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Item {
            property var outcome: "pending"
            property int finishedCount: 0
            KivoDialog {
                id: d
                objectName: "dialog"
                onFinished: (r) => finishedCount++
                Text { text: "Hello" }
            }
            Component.onCompleted: d.show().then(r => outcome = r)
        })")) << f.errors().toStdString();
    f.settle();
    auto* dialog = f.findObject<QObject>("dialog");
    ASSERT_TRUE(dialog);
    // Opened once its fade in has run (on frames: late on a loaded machine).
    EXPECT_TRUE(kivo::test::waitUntil([&] { return dialog->property("opened").toBool(); }));
    QQuickItem* card = f.find("kivoDialogCard");
    QQuickItem* close = f.find("kivoDialogClose");
    ASSERT_TRUE(card && close);
    // The close button overlaps the card's top edge, 24 from its right edge.
    const QRectF cr = f.sceneRect(card), xr = f.sceneRect(close);
    EXPECT_LT(xr.top(), cr.top());
    EXPECT_GT(xr.bottom(), cr.top());
    EXPECT_DOUBLE_EQ(cr.right() - xr.right(), 24);
    const QImage img = f.grab("components-dialog-open");
    // Backdrop: half-transparent black over the white window.
    const QColor backdrop = img.pixelColor(5, 5);
    EXPECT_NEAR(backdrop.red(), 127, 3);
    f.tapAt(QPointF(5, 5));
    f.settle(std::chrono::milliseconds(300));
    EXPECT_TRUE(dialog->property("opened").toBool());
    EXPECT_EQ(f.root()->property("outcome").toString(), QString("pending"));
    f.tap(close);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return f.root()->property("outcome").toString() != "pending"; }));
    EXPECT_EQ(f.root()->property("outcome"), QVariant(false));
    EXPECT_EQ(f.root()->property("finishedCount").toInt(), 1);
}

TEST_F(Components, DialogCloseActionReplacesClosing) {
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Item {
            property int actions: 0
            KivoDialog { id: d; objectName: "dialog"; closeAction: function() { actions++ } }
            Component.onCompleted: d.open()
        })")) << f.errors().toStdString();
    ASSERT_TRUE(kivo::test::waitUntil([&] { return f.findObject<QObject>("dialog")->property("opened").toBool(); }));
    f.tap(f.find("kivoDialogClose"));
    f.settle(std::chrono::milliseconds(500));
    EXPECT_EQ(f.root()->property("actions").toInt(), 1);
    EXPECT_TRUE(f.findObject<QObject>("dialog")->property("opened").toBool());
}

// Dark pixels around a white card on a white page mean a visible shadow.
int shadowPixels(QuickFixture& f, const QString& name) {
    QQuickItem* card = f.find(name);
    const QImage img = f.frame();
    const QRect r = f.sceneRect(card).toRect();
    // A band below and right of the card, where a (2, 3) shadow falls.
    return pixelsDifferentFrom(img, QRect(r.left(), r.bottom() + 2, r.width(), 6), Qt::white, 3) +
           pixelsDifferentFrom(img, QRect(r.right() + 2, r.top(), 5, r.height()), Qt::white, 3);
}

TEST_F(Components, ContainerShadowFollowsTheThemeUnlessGivenExplicitly) {
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Rectangle {
            color: "white"
            RoundedContainer { x: 40; y: 40; width: 120; height: 80
                Rectangle { objectName: "themed"; anchors.fill: parent; color: "transparent" } }
            RoundedContainer { x: 40; y: 200; width: 120; height: 80
                boxShadow: ({ color: "#29000000", dx: 2, dy: 3, blur: 6, spread: 0 })
                Rectangle { objectName: "explicit"; anchors.fill: parent; color: "transparent" } }
        })")) << f.errors().toStdString();
    EXPECT_GT(shadowPixels(f, "themed"), 50);
    EXPECT_GT(shadowPixels(f, "explicit"), 50);
    f.grab("components-containers-shadow");
    f.theme().applyHostTheme(QVariantMap{{"hide_drop_shadow", true}}, QVariant());
    f.settle(std::chrono::milliseconds(100));
    EXPECT_EQ(shadowPixels(f, "themed"), 0);
    EXPECT_GT(shadowPixels(f, "explicit"), 50);
    f.grab("components-containers-noshadow");
}

// A shadow drawn from its corners with a stretched middle must look like the whole shape
// blurred at once: a card much taller (or wider) than its corners, and one that is not.
TEST_F(Components, ShadowOfAnySizeMatchesTheWholeShapeBlurred) {
    struct Case {
        const char* name;
        int width, height, radius;
        double dx, dy, blur;
    };
    for (const Case& c : {Case{"small", 120, 80, 20, 2, 3, 6}, Case{"tall", 160, 700, 10, 0, 3, 12},
                          Case{"wide", 330, 60, 5, 3, 0, 6}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(f.loadQml(QStringLiteral(R"(
            import QtQuick
            import Kivo
            Rectangle {
                color: "white"
                KivoShadow { objectName: "shadow"; x: 30; y: 40; width: %1; height: %2; radius: %3
                             followTheme: false
                             shadow: ({ color: "#66000000", dx: %4, dy: %5, blur: %6, spread: 0 }) }
            })").arg(c.width).arg(c.height).arg(c.radius).arg(c.dx).arg(c.dy).arg(c.blur)))
            << f.errors().toStdString();
        f.settle();
        const QImage frame = f.frame().convertToFormat(QImage::Format_RGB32);
        const double margin = kivo::components::shadowMargin(c.blur, 0, c.dx, c.dy);
        const QSize size(int(std::ceil(c.width + 2 * margin)), int(std::ceil(c.height + 2 * margin)));
        QImage expected(frame.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.drawImage(QPointF(30 - margin, 40 - margin),
                        kivo::components::renderShadow(size, QRectF(margin + c.dx, margin + c.dy, c.width, c.height),
                                                       c.radius, c.blur, QColor(0, 0, 0, 0x66)));
        }
        int worst = 0, darkened = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const int got = qGray(frame.pixel(x, y)), want = qGray(expected.pixel(x, y));
                worst = std::max(worst, std::abs(got - want));
                darkened += got < 250;
            }
        EXPECT_LE(worst, 3);
        EXPECT_GT(darkened, c.width * c.height / 2);  // the shadow is there at all
    }
}

TEST_F(Components, RoundedButtonIconIsPaintedInOneColour) {
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Rectangle {
            color: "white"
            RoundedButton { objectName: "b"; x: 100; y: 100; size: 96; padding: 20
                icon: "assets/icon_sound.svg"; iconColor: "#F58E65"; hideShadow: true }
        })")) << f.errors().toStdString();
    f.settle();
    const QImage img = f.grab("components-rounded-button");
    const QColor icon("#F58E65");
    int iconPixels = 0, foreign = 0;
    for (int y = 100; y < 196; ++y)
        for (int x = 100; x < 196; ++x) {
            const QColor c = img.pixelColor(x, y);
            // Every pixel is a blend t * icon + (1 - t) * white for one t in [0, 1].
            const double t = (255.0 - c.green()) / (255.0 - icon.green());
            const auto expect = [t](int ch) { return t * ch + (1 - t) * 255; };
            if (std::abs(c.red() - expect(icon.red())) > 8 || std::abs(c.blue() - expect(icon.blue())) > 8) ++foreign;
            if (t > 0.95) ++iconPixels;
        }
    EXPECT_EQ(foreign, 0);
    EXPECT_GT(iconPixels, 150);
}

TEST_F(Components, RoundedButtonTapAndDoubleTap) {
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Item {
            property int taps: 0
            property int doubleTaps: 0
            RoundedButton { objectName: "b"; x: 50; y: 50; icon: "assets/icon_close.svg"; doubleTapEnabled: true
                onTapped: taps++; onDoubleTapped: doubleTaps++ }
        })")) << f.errors().toStdString();
    QQuickItem* b = f.find("b");
    f.tap(b);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return f.root()->property("taps").toInt() == 1; }));
    f.doubleTap(b);
    f.settle(std::chrono::milliseconds(700));
    EXPECT_EQ(f.root()->property("doubleTaps").toInt(), 1);
    EXPECT_EQ(f.root()->property("taps").toInt(), 1);
}

TEST_F(Components, BackButtonDecidesWhenBuilt) {
    kivo::test::FakeNavigator nav;
    int closes = 0;
    useModule(&nav, [&] { ++closes; });
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Item { CustomBackButton { objectName: "back"; x: 20; y: 20 } })"));
    nav.setPages(true);  // a page appears after the button was built: it still closes
    f.tap(f.find("back"));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(nav.pops, 0);
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Item {
            CustomBackButton { objectName: "back"; x: 20; y: 20 }
            ErrorScreen { objectName: "error"; y: 100; width: 390; height: 700 }
        })"));
    f.tap(f.find("back"));
    EXPECT_EQ(nav.pops, 1);
    f.tap(f.find("errorScreenGoBack"));
    EXPECT_EQ(nav.pops, 2);
    EXPECT_EQ(closes, 1);
}

TEST_F(Components, CloseButtonsCloseTheModule) {
    int closes = 0;
    useModule(nullptr, [&] { ++closes; });
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Rectangle { color: "navy"
            CustomCloseButton { objectName: "close"; x: 20; y: 20 }
            CloseSdkButton { objectName: "sdkClose"; x: 200; y: 20 }
            ErrorScreen { y: 100; width: 390; height: 700 }
        })"));
    f.tap(f.find("close"));
    f.tap(f.find("sdkClose"));
    f.tap(f.find("errorScreenGoBack"));  // nothing to go back to
    EXPECT_EQ(closes, 3);
    f.grab("components-error-screen");
}

TEST_F(Components, ThemeReachesQmlAndMontserratIsLoaded) {
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Item {
            KivoText { objectName: "t"; role: "displayLarge"; text: "Aa" }
            Rectangle { objectName: "r"; color: KivoTheme.colors.kivoNavy
                        visible: KivoTheme.colors.healthScoreBackground === undefined }
        })")) << f.errors().toStdString();
    auto* text = f.find("t");
    const QFont font = text->property("font").value<QFont>();
    EXPECT_EQ(font.pixelSize(), 45);
    EXPECT_EQ(font.weight(), QFont::ExtraBold);
    EXPECT_EQ(QFontInfo(font).family(), QString("Montserrat"));
    EXPECT_EQ(f.find("r")->property("color").value<QColor>(), QColor("#172957"));
    EXPECT_TRUE(f.find("r")->isVisible());
    f.theme().applyHostTheme(QVariantMap{{"kivo_navy", "#102030"}},
                                            QVariantMap{{"display_large", QVariantMap{{"size", 20}}}});
    EXPECT_EQ(f.find("r")->property("color").value<QColor>(), QColor("#102030"));
    EXPECT_EQ(text->property("font").value<QFont>().pixelSize(), 20);
    EXPECT_EQ(text->property("font").value<QFont>().weight(), QFont::Normal);
}

TEST_F(Components, LoadingWidgetWithoutTextsShowsOnlyTheSpinnerAndBar) {
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Item { LoadingWidget { anchors.fill: parent } })")) << f.errors().toStdString();
    EXPECT_TRUE(f.find("loadingWidgetSpinner")->isVisible());
    EXPECT_FALSE(f.find("loadingWidgetTitle")->isVisible());
    EXPECT_FALSE(f.find("loadingWidgetText")->isVisible());
    EXPECT_TRUE(f.find("poweredByBottom")->isVisible());
    f.grab("components-loading");
}

}  // namespace


TEST_F(Components, GoBackOrCloseDecidesWhenCalled) {
    kivo::test::FakeNavigator nav;
    int closes = 0;
    useModule(&nav, [&] { ++closes; });
    auto* shell = module->read(kivo::components::kivoShellProvider);
    nav.setPages(false);
    shell->goBackOrClose();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(nav.pops, 0);
    nav.setPages(true);
    shell->goBackOrClose();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(nav.pops, 1);
}

// A decision taken by the caller (a control decides when built) is followed, whatever the
// navigator holds now: back on the first page pops nothing and does not close either.
TEST_F(Components, GoBackOrCloseFollowsTheCallersDecision) {
    struct Case {
        bool back, pages;
        int pops, closes;
    };
    const Case cases[] = {{true, true, 1, 0}, {true, false, 0, 0}, {false, true, 0, 1}, {false, false, 0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "back " << k.back << ", pages " << k.pages);
        kivo::test::FakeNavigator nav;
        int closes = 0;
        useModule(&nav, [&] { ++closes; });
        nav.setPages(k.pages);
        module->read(kivo::components::kivoShellProvider)->goBackOrClose(k.back);
        EXPECT_EQ(nav.pops, k.pops);
        EXPECT_EQ(closes, k.closes);
        module.reset();
    }
}

namespace {
QQuickItem* itemWithText(QQuickItem* item, const QString& text) {
    if (item->property("text").toString() == text) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = itemWithText(child, text)) return hit;
    return nullptr;
}
}  // namespace

// The placeholder of a screen missing from the build: its button goes back when there is a
// page below, else closes the module, decided at the tap.
TEST_F(Components, PlaceholderGoBackPopsOrCloses) {
    kivo::test::FakeNavigator nav;
    int closes = 0;
    useModule(&nav, [&] { ++closes; });
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        UnavailableScreen { width: 390; height: 844 })")) << f.errors().toStdString();
    QQuickItem* goBack = itemWithText(f.root(), QStringLiteral("GO BACK"));
    ASSERT_NE(goBack, nullptr);
    nav.setPages(false);
    f.tap(goBack);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(nav.pops, 0);
    nav.setPages(true);
    f.tap(goBack);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(nav.pops, 1);
}

TEST_F(Components, FullScreenDialogsAppearAtOnceDialogsFadeIn) {
    kivo::platform::Navigator nav;
    useModule(&nav, [] {});
    const QString url = kivo::components::unavailableScreenUrl();
    nav.push(kivo::platform::Route::page(QStringLiteral("first"), url));
    ASSERT_TRUE(f.loadQml("import QtQuick\nimport Kivo\nNavigatorView { navigator: KivoShell.navigator }"))
        << f.errors().toStdString();
    nav.push(kivo::platform::Route::fullScreenDialog(QStringLiteral("full"), url));
    QQuickItem* full = f.find(QStringLiteral("route-full"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->opacity(), 1.0);
    nav.push(kivo::platform::Route::dialog(QStringLiteral("small"), url));
    QQuickItem* small = f.find(QStringLiteral("route-small"));
    ASSERT_TRUE(small);
    EXPECT_LT(small->opacity(), 1.0);
    EXPECT_TRUE(kivo::test::waitUntil([&] { return small->opacity() == 1.0; }));
}

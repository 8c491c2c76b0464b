#include "kivo_components/common_widgets/ripple_painter.h"
#include "support/quick_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using kivo::test::QuickFixture;

namespace {

// A tap shorter than the ripple's growth once left the full disc drawn over the surface
// until the next press (a button looked pressed for good).
TEST(Tappable, QuickTapLeavesNoRippleBehind) {
    QuickFixture f;
    ASSERT_TRUE(f.loadQml(R"(
        import QtQuick
        import Kivo
        Rectangle {
            color: "white"
            Rectangle {
                objectName: "surface"
                x: 40; y: 40; width: 300; height: 80
                color: "white"
                Tappable {
                    objectName: "tappable"
                    anchors.fill: parent
                    rippleColor: "#80000000"
                }
            }
        }
    )")) << f.errors().toStdString();
    QQuickItem* tappable = f.find(QStringLiteral("tappable"));
    ASSERT_NE(tappable, nullptr);
    auto* painter = tappable->findChild<kivo::components::KivoRipplePainter*>();
    ASSERT_NE(painter, nullptr);
    QSignalSpy taps(tappable, SIGNAL(tapped()));

    f.tap(tappable);  // press and release at once
    EXPECT_EQ(taps.count(), 1);
    f.settle(std::chrono::milliseconds(600));

    EXPECT_EQ(painter->property("rippleRadius").toReal(), 0.0);
    EXPECT_EQ(painter->property("highlight").toReal(), 0.0);
    const QImage frame = f.frame();
    EXPECT_EQ(frame.pixelColor(190, 80), QColor(Qt::white));
}

}  // namespace

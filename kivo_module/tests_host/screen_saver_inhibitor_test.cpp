// Runs under dbus-run-session: a stand-in screen saver on a second connection of the
// private session bus answers Inhibit with cookies and notes each UnInhibit.
#include "demo_host/screen_saver_inhibitor.h"

#include "qt_test_helpers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>

#include <gtest/gtest.h>

#include <vector>

using kivo::host::ScreenSaverInhibitor;
using kivo::test::waitUntil;

namespace {

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::vector<uint> inhibited;
    std::vector<uint> released;
    std::vector<QString> applications;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        Q_UNUSED(reason);
        applications.push_back(application);
        inhibited.push_back(next_);
        return next_++;
    }
    void UnInhibit(uint cookie) { released.push_back(cookie); }

private:
    uint next_ = 41;
};

struct ScreenSaverBus : ::testing::Test {
    void SetUp() override {
        if (!ScreenSaverInhibitor::sessionBus()) GTEST_SKIP() << "no session bus";
        QDBusConnection service =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("screen-saver"));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }
    void TearDown() override {
        QDBusConnection service(QStringLiteral("screen-saver"));
        service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        QDBusConnection::disconnectFromBus(QStringLiteral("screen-saver"));
    }
    FakeScreenSaver saver;
};

}  // namespace

TEST_F(ScreenSaverBus, InhibitsAndReleasesWithTheSameCookie) {
    ScreenSaverInhibitor inhibitor;
    inhibitor.setInhibited(true);
    inhibitor.setInhibited(true);  // already on: one inhibition
    ASSERT_TRUE(waitUntil([&] { return inhibitor.cookie().has_value(); }));
    inhibitor.setInhibited(false);
    ASSERT_TRUE(waitUntil([&] { return saver.released.size() == 1; }));
    EXPECT_EQ(saver.inhibited, std::vector<uint>{41});
    EXPECT_EQ(saver.released, std::vector<uint>{41});
    EXPECT_FALSE(inhibitor.cookie());
}

TEST_F(ScreenSaverBus, AReleaseBeforeTheAnswerUndoesTheInhibitionWhenItArrives) {
    ScreenSaverInhibitor inhibitor;
    inhibitor.setInhibited(true);
    inhibitor.setInhibited(false);
    ASSERT_TRUE(waitUntil([&] { return saver.released.size() == 1; }));
    EXPECT_EQ(saver.released, saver.inhibited);
    EXPECT_FALSE(inhibitor.cookie());
}

TEST_F(ScreenSaverBus, GoingAwayReleasesAnInhibitionInForce) {
    {
        ScreenSaverInhibitor inhibitor;
        inhibitor.setInhibited(true);
        ASSERT_TRUE(waitUntil([&] { return inhibitor.cookie().has_value(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return saver.released.size() == 1; }));
    EXPECT_EQ(saver.released, saver.inhibited);
}

TEST(ScreenSaverInhibitor, WithoutABusDoesNothing) {
    ScreenSaverInhibitor inhibitor(std::nullopt);
    inhibitor.setInhibited(true);
    EXPECT_TRUE(inhibitor.wanted());
    inhibitor.setInhibited(false);
    EXPECT_FALSE(inhibitor.cookie());
}

#include "screen_saver_inhibitor_test.moc"

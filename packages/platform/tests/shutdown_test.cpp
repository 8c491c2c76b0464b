// What is still waiting when an application ends (kivo_shutdown_helper, a process of its
// own because it owns its application object).
#include "test_cores.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {
int runHelper(const char* mode) {
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(QStringLiteral(KIVO_SHUTDOWN_HELPER), {QString::fromLatin1(mode)});
    if (!helper.waitForFinished(kivo::test::scaledMs(60000))) return -1;
    return helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -2;
}
}  // namespace

TEST(Shutdown, APushWaitingWhenTheNavigatorGoesAfterTheEventLoopEndsIsEnded) {
    EXPECT_EQ(runHelper("navigator"), 0);
}

TEST(Shutdown, ADownloadRunningAtQuitEnds) { EXPECT_EQ(runHelper("download"), 0); }

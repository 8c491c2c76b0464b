#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Requests a test left running (the usage counters' fire-and-forget posts) end before the
// process does: their servers went with the test, so they fail at once, and the frames that
// wait on them end instead of staying suspended (LeakSanitizer would report them).
void endLeftRequests(QCoreApplication& app) {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const auto replies = app.findChildren<QNetworkReply*>();
        if (std::none_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isRunning(); }))
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    const int status = RUN_ALL_TESTS();
    endLeftRequests(app);
    return status;
}

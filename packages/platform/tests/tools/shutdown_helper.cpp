// A process that ends its application while something still waits, the way kivo-host
// does: a route's push whose navigator goes after the event loop, or a download still
// running at quit.
//   kivo_shutdown_helper navigator | download
// Exit status 0 when every waiting frame has ended (a frame left suspended would also be a
// leak for the sanitizer pass).
//
// The platform tests' glob also picks this file up; only the helper's own target defines
// KIVO_SHUTDOWN_HELPER_MAIN, so there it compiles to nothing.
#ifdef KIVO_SHUTDOWN_HELPER_MAIN

#include "platform/cache/file_cache.h"
#include "platform/navigation/navigator.h"

#include "test_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

bool pushEnded = false;
bool downloadEnded = false;

QCoro::Task<> awaitPush(kivo::platform::Navigator* navigator) {
    kivo::platform::Route route;
    route.name = QStringLiteral("page");
    auto pushed = navigator->push(route);
    const QVariant result = co_await std::move(pushed);
    pushEnded = !result.isValid();
}

QCoro::Task<> awaitDownload(kivo::platform::FileCache* cache, QUrl url) {
    auto downloading = cache->download(url);
    const auto path = co_await std::move(downloading);
    downloadEnded = !path.has_value();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (std::strcmp(argv[1], "navigator") == 0) {
        {
            QCoreApplication app(argc, argv);
            auto navigator = std::make_unique<kivo::platform::Navigator>();
            awaitPush(navigator.get());
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            app.exec();
            navigator.reset();  // after the last turn of the event loop, like the module
        }
        return pushEnded ? 0 : 3;
    }
    kivo::test::TestServer server;
    server.raw().set_keep_alive_max_count(1);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    server.get(".*", [stop](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1 << 20, "video/mp4",
                                 [stop](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     return !*stop && sink.write("x", 1);
                                 });
    });
    QTemporaryDir dir;
    {
        QCoreApplication app(argc, argv);
        // Kept alive past the event loop, as a holder that outlives it would be.
        auto cache = std::make_unique<kivo::platform::FileCache>(dir.path());
        awaitDownload(cache.get(), QUrl(QString::fromStdString(server.baseUrl() + "/v.mp4")));
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
        app.exec();
        *stop = true;
        cache.reset();
    }
    return downloadEnded ? 0 : 4;
}

#endif

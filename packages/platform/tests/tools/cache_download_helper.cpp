// A process that opens the file cache and downloads one URL into it, so that a test can
// kill it with SIGKILL in the middle of the download.
//   kivo_cache_download_helper <cache-dir> <url>
// Exit status: 0 when the file was cached, 1 when the download failed, 2 on bad arguments.
//
// The platform tests' glob also picks this file up; only the helper's own target defines
// KIVO_CACHE_DOWNLOAD_HELPER_MAIN, so there it compiles to nothing.
#ifdef KIVO_CACHE_DOWNLOAD_HELPER_MAIN

#include "platform/cache/file_cache.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s <cache-dir> <url>\n", argv[0]);
        return 2;
    }
    kivo::platform::FileCache cache(args[1]);
    QObject::connect(&cache, &kivo::platform::FileCache::downloaded, &app,
                     [](const QUrl&, const QString& path) {
                         std::printf("cached %s\n", qPrintable(path));
                         QCoreApplication::exit(0);
                     });
    QObject::connect(&cache, &kivo::platform::FileCache::downloadFailed, &app,
                     [](const QUrl&, const QString& reason) {
                         std::fprintf(stderr, "failed: %s\n", qPrintable(reason));
                         QCoreApplication::exit(1);
                     });
    cache.prefetch(QUrl(args[2]));
    return app.exec();
}

#endif

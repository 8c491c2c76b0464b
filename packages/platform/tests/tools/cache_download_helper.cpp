// A process that opens the file cache and downloads URLs into it, so that tests can kill it
// in the middle of a download or start many of them at once on one folder.
//   kivo_cache_download_helper <cache-dir> <url>...
// Every download runs at once. A download only counts when its file is there, whole, once it
// reports "cached". Exit status: 0 when every URL was cached, 1 when one failed, 2 on bad
// arguments.
//
// The platform tests' glob also picks this file up; only the helper's own target defines
// KIVO_CACHE_DOWNLOAD_HELPER_MAIN, so there it compiles to nothing.
#ifdef KIVO_CACHE_DOWNLOAD_HELPER_MAIN

#include "platform/cache/file_cache.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <cache-dir> <url>...\n", argv[0]);
        return 2;
    }
    kivo::platform::FileCache cache(args[1]);
    int left = int(args.size()) - 2;
    int failures = 0;
    const auto finishOne = [&] {
        if (--left == 0) QCoreApplication::exit(failures == 0 ? 0 : 1);
    };
    QObject::connect(&cache, &kivo::platform::FileCache::downloaded, &app,
                     [&](const QUrl& url, const QString& path) {
                         if (!QFileInfo(path).isFile()) {
                             std::fprintf(stderr, "cached but gone: %s\n", qPrintable(url.toString()));
                             ++failures;
                         } else if (cache.lookupNow(url) != path) {
                             std::fprintf(stderr, "cached but not found: %s\n", qPrintable(url.toString()));
                             ++failures;
                         } else {
                             std::printf("cached %s\n", qPrintable(path));
                         }
                         finishOne();
                     });
    QObject::connect(&cache, &kivo::platform::FileCache::downloadFailed, &app,
                     [&](const QUrl& url, const QString& reason) {
                         std::fprintf(stderr, "failed: %s: %s\n", qPrintable(url.toString()),
                                      qPrintable(reason));
                         ++failures;
                         finishOne();
                     });
    for (int i = 2; i < args.size(); ++i) cache.prefetch(QUrl(args[i]));
    // Failures reported at once (an unusable cache) end before the loop runs, when exit()
    // has nothing to end yet.
    if (left == 0) return failures == 0 ? 0 : 1;
    return app.exec();
}

#endif

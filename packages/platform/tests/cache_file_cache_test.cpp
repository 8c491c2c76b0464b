#include "platform/cache/file_cache.h"
#include "platform/cache/media_signature.h"
#include "platform/network.h"

#include "media_bytes.h"
#include "qt_test_helpers.h"
#include "test_server.h"
#include "test_files.h"
#include "test_cores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <atomic>
#include <memory>
#include <thread>

using kivo::platform::FileCache;
using kivo::platform::FileCacheOptions;
using kivo::test::await;
using kivo::test::waitUntil;
using kivo::test::readFile;

namespace {

// `n` bytes of a made-up video (they begin as an MP4 does).
std::string bytes(std::size_t n, char seed = 'a') {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + (i * 7) % 23);
    return kivo::test::asMedia(std::move(s));
}

// Files in the cache directory other than the index and its journal.
QStringList payloadFiles(const QString& dir) {
    QStringList out;
    const auto names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : names)
        if (!n.startsWith(QLatin1String("index.sqlite"))) out << n;
    return out;
}

// Sends `total` bytes in small pieces, pausing between them, until told to stop or the
// client goes away.
struct SlowBody {
    std::size_t total = 0;
    std::chrono::milliseconds pause{20};
    std::shared_ptr<std::atomic<std::size_t>> sent = std::make_shared<std::atomic<std::size_t>>(0);
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);

    void serve(kivo::test::TestServer& server, const std::string& pattern) {
        auto self = *this;
        server.get(pattern, [self](const httplib::Request&, httplib::Response& res) {
            const auto body = std::make_shared<std::string>(bytes(self.total));
            res.set_content_provider(
                self.total, "video/mp4",
                [self, body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    if (*self.stop) return false;
                    std::this_thread::sleep_for(self.pause);
                    const std::size_t n = std::min<std::size_t>(length, 4096);
                    if (!sink.write(body->data() + offset, n)) return false;
                    *self.sent += n;
                    return true;
                });
        });
    }
};

class FileCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Closing every connection lets the server stop without waiting out keep-alives.
        server_.raw().set_keep_alive_max_count(1);
    }

    QString dir() const { return dir_.path(); }
    QUrl url(const std::string& path) const {
        return QUrl(QString::fromStdString(server_.baseUrl() + path));
    }
    std::size_t requestsFor(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : server_.requests()) n += r.path == path;
        return n;
    }

    QTemporaryDir dir_;
    kivo::test::TestServer server_;
};

TEST_F(FileCacheTest, MissThenDownloadThenHitAlsoAfterRestart) {
    const std::string body = bytes(5000);
    server_.getFixed("/media/clip.mp4", 200, body, "video/mp4");
    const QUrl u = url("/media/clip.mp4");
    {
        FileCache cache(dir());
        ASSERT_TRUE(cache.isUsable());
        EXPECT_EQ(cache.lookupNow(u), std::nullopt);

        const auto path = await(cache.download(u));
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(QFileInfo(*path).absolutePath(), QDir(dir()).absolutePath());
        EXPECT_EQ(QFileInfo(*path).fileName(), FileCache::fileNameFor(u));
        EXPECT_TRUE(QFileInfo(*path).fileName().endsWith(QLatin1String(".mp4")));
        EXPECT_EQ(readFile(*path).toStdString(), body);
        EXPECT_EQ(await(cache.lookup(u)), path);
        EXPECT_EQ(cache.entryCount(), 1);
        EXPECT_EQ(cache.totalSize(), 5000);
    }
    FileCache reopened(dir());
    const auto path = reopened.lookupNow(u);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(readFile(*path).toStdString(), body);
    EXPECT_EQ(requestsFor("/media/clip.mp4"), 1u);
}

TEST_F(FileCacheTest, ConcurrentRequestsForOneUrlMakeOneDownload) {
    SlowBody slow{.total = 40000, .pause = std::chrono::milliseconds(5)};
    slow.serve(server_, "/slow.mp4");
    FileCache cache(dir());
    const QUrl u = url("/slow.mp4");

    cache.prefetch(u);
    EXPECT_TRUE(cache.isDownloading(u));
    auto first = cache.download(u);
    auto second = cache.download(u);
    const auto a = await(std::move(first));
    const auto b = await(std::move(second));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a, b);
    EXPECT_FALSE(cache.isDownloading(u));
    EXPECT_EQ(requestsFor("/slow.mp4"), 1u);
    EXPECT_EQ(cache.lookupNow(u), a);
}

struct FailureCase {
    const char* name;
    std::function<void(httplib::Response&)> answer;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FileCacheFailureTest : public FileCacheTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FileCacheFailureTest, LeavesNothingAndTheNextUseRetries) {
    auto healthy = std::make_shared<std::atomic<bool>>(false);
    const std::string body = bytes(20000);
    const auto answer = GetParam().answer;
    server_.get("/v.mp4", [healthy, body, answer](const httplib::Request&,
                                                   httplib::Response& res) {
        if (*healthy)
            res.set_content(body, "video/mp4");
        else
            answer(res);
    });
    FileCache cache(dir());
    const QUrl u = url("/v.mp4");

    QString reason;
    QObject::connect(&cache, &FileCache::downloadFailed,
                     [&](const QUrl&, const QString& why) { reason = why; });
    EXPECT_EQ(await(cache.download(u)), std::nullopt);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(cache.lookupNow(u), std::nullopt);
    EXPECT_EQ(cache.entryCount(), 0);
    EXPECT_TRUE(payloadFiles(dir()).isEmpty()) << payloadFiles(dir()).join(',').toStdString();
    EXPECT_EQ(FileCache(dir()).lookupNow(u), std::nullopt);

    *healthy = true;
    const auto path = await(cache.download(u));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(readFile(*path).toStdString(), body);
    EXPECT_EQ(requestsFor("/v.mp4"), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FileCacheFailureTest,
    ::testing::Values(
        FailureCase{"BodyCutOff",
                    [](httplib::Response& res) {
                        // Promises 20000 bytes, sends 6000, then closes the connection.
                        const auto part = std::make_shared<std::string>(bytes(6000));
                        res.set_content_provider(
                            20000, "video/mp4",
                            [part](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                if (offset >= part->size()) return false;
                                sink.write(part->data() + offset, part->size() - offset);
                                return true;
                            });
                    }},
        FailureCase{"ServerError",
                    [](httplib::Response& res) {
                        res.status = 500;
                        res.set_content(bytes(300), "video/mp4");
                    }},
        FailureCase{"NotFound",
                    [](httplib::Response& res) {
                        res.status = 404;
                        res.set_content("missing", "text/plain");
                    }},
        FailureCase{"PartialContent",
                    [](httplib::Response& res) {
                        res.status = 206;
                        res.set_content(bytes(300), "video/mp4");
                    }},
        FailureCase{"EmptyBody",
                    [](httplib::Response& res) { res.set_content("", "video/mp4"); }},
        // What a captive portal, a proxy's error page or a misrouted API answer with 200.
        FailureCase{"CaptivePortalPage",
                    [](httplib::Response& res) {
                        res.set_content("<html><body>Login required</body></html>\n\n\n\n\n\n\n\n",
                                        "text/html");
                    }},
        FailureCase{"JsonAnswer",
                    [](httplib::Response& res) {
                        res.set_content(R"({"success": false, "error_message": "expired"})",
                                        "application/json; charset=utf-8");
                    }},
        FailureCase{"PageServedAsVideo",
                    [](httplib::Response& res) {
                        res.set_content("<!DOCTYPE html><html>Login required</html>", "video/mp4");
                    }},
        FailureCase{"RandomBytesAsVideo",
                    [](httplib::Response& res) {
                        std::string noise(20000, '\0');
                        for (std::size_t i = 0; i < noise.size(); ++i)
                            noise[i] = static_cast<char>((i * 2654435761u) >> 13);
                        res.set_content(noise, "video/mp4");
                    }},
        FailureCase{"HtmlWithoutAType",
                    [](httplib::Response& res) {
                        res.set_content("<html><body>Login required</body></html>", "");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCacheTest, AFileGoneOrChangedBehindTheIndexIsAMissAndIsFetchedAgain) {
    server_.getFixed("/a.jpg", 200, bytes(1000), "image/jpeg");
    server_.getFixed("/b.jpg", 200, bytes(1000, 'k'), "image/jpeg");
    FileCache cache(dir());
    const QUrl a = url("/a.jpg");
    const QUrl b = url("/b.jpg");
    const auto pa = await(cache.download(a));
    const auto pb = await(cache.download(b));
    ASSERT_TRUE(pa && pb);

    ASSERT_TRUE(QFile::remove(*pa));
    QFile shorter(*pb);
    ASSERT_TRUE(shorter.resize(10));
    EXPECT_EQ(cache.lookupNow(a), std::nullopt);
    EXPECT_EQ(cache.lookupNow(b), std::nullopt);
    EXPECT_EQ(cache.entryCount(), 0);

    EXPECT_EQ(await(cache.download(a)), pa);
    EXPECT_EQ(cache.lookupNow(a), pa);
    EXPECT_EQ(readFile(*pa).size(), 1000);
    EXPECT_EQ(requestsFor("/a.jpg"), 2u);
}

TEST_F(FileCacheTest, MediaRequestsCarryNoCredentialsOrCookies) {
    server_.getFixed("/p.png", 200, bytes(100), "image/png");
    // Something else in the module talked to this host and got a cookie.
    auto* nam = kivo::platform::sharedNetworkAccessManager();
    nam->cookieJar()->setCookiesFromUrl({QNetworkCookie("session", "secret")},
                                        url("/api/v1/assessments"));
    FileCache cache(dir());
    ASSERT_TRUE(await(cache.download(url("/p.png"))).has_value());
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
    EXPECT_FALSE(requests[0].hasHeader("Cookie"));
    for (const auto& [name, value] : requests[0].headers)
        EXPECT_EQ(value.find("Apikey"), std::string::npos) << name;
}

TEST_F(FileCacheTest, AHostileUrlStaysAHashedFileInsideTheCacheDirectory) {
    server_.get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(bytes(64), "video/mp4");
    });
    FileCache cache(dir());
    const QUrl u = url("/a/../../..%2F..%2Fetc%2Fpasswd/%2E%2E/..%2F..%2Fevil.sh%2F..%2Fx");
    const auto path = await(cache.download(u));
    ASSERT_TRUE(path.has_value());
    const QFileInfo info(*path);
    EXPECT_EQ(info.absolutePath(), QDir(dir()).absolutePath());
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(info.fileName()).hasMatch())
        << info.fileName().toStdString();
    EXPECT_EQ(payloadFiles(dir()), QStringList{info.fileName()});
}

TEST(FileCacheNames, KeepOnlyAPlainExtension) {
    struct Case {
        const char* url;
        const char* suffix;  // "" when none is kept
    };
    const Case cases[] = {
        {"https://cdn.example/v/clip.mp4", ".mp4"},
        {"https://cdn.example/v/photo.JPEG?w=200#top", ".JPEG"},
        {"https://cdn.example/v/archive.tar.gz", ".gz"},
        {"https://cdn.example/v/clip.toolong", ""},
        {"https://cdn.example/v/clip", ""},
        {"https://cdn.example/v/.hidden", ""},
        {"https://cdn.example/v/clip.m%2Fp4", ""},
        {"https://cdn.example/v/clip.mp4%2F..%2F..", ""},
        {"https://cdn.example/v/clip.m-4", ""},
        {"https://cdn.example/v.mp4/", ""},
    };
    for (const auto& c : cases) {
        const QUrl u(QString::fromLatin1(c.url));
        const QString name = FileCache::fileNameFor(u);
        const QString hash = name.left(64);
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(hash).hasMatch()) << c.url;
        EXPECT_EQ(name.mid(64).toStdString(), c.suffix) << c.url;
    }
    EXPECT_NE(FileCache::fileNameFor(QUrl("https://a.example/x.mp4")),
              FileCache::fileNameFor(QUrl("https://b.example/x.mp4")));
}

TEST_F(FileCacheTest, OnlyHttpAndHttpsUrlsAreDownloaded) {
    QFile local(dir() + "/outside.mp4");
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("not for the cache");
    local.close();
    QTemporaryDir cacheDir;
    FileCache cache(cacheDir.path());
    for (const QUrl& u : {QUrl::fromLocalFile(local.fileName()), QUrl("ftp://127.0.0.1/x.mp4"),
                          QUrl("data:video/mp4;base64,AAAA"), QUrl("http:///nohost.mp4"),
                          QUrl("")}) {
        EXPECT_EQ(await(cache.download(u)), std::nullopt) << u.toString().toStdString();
        EXPECT_EQ(cache.lookupNow(u), std::nullopt);
    }
    EXPECT_EQ(cache.entryCount(), 0);
    EXPECT_TRUE(payloadFiles(cacheDir.path()).isEmpty());
}

TEST_F(FileCacheTest, EvictsTheLeastRecentlyUsedBeyondTheLimit) {
    server_.get("/(.*)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(bytes(req.path == "/huge.mp4" ? 400 : 100), "video/mp4");
    });
    FileCache cache(dir(), FileCacheOptions{.sizeLimit = 250});
    EXPECT_EQ(cache.sizeLimit(), 250);
    const auto a = await(cache.download(url("/a.mp4")));
    const auto b = await(cache.download(url("/b.mp4")));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(cache.lookupNow(url("/a.mp4")), a);  // a is now more recent than b

    const auto c = await(cache.download(url("/c.mp4")));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(cache.lookupNow(url("/b.mp4")), std::nullopt);
    EXPECT_FALSE(QFile::exists(*b));
    EXPECT_EQ(cache.lookupNow(url("/a.mp4")), a);
    EXPECT_EQ(cache.lookupNow(url("/c.mp4")), c);
    EXPECT_EQ(cache.totalSize(), 200);

    // A file larger than the whole cache is not kept and evicts nothing.
    EXPECT_EQ(await(cache.download(url("/huge.mp4"))), std::nullopt);
    EXPECT_EQ(cache.entryCount(), 2);
    EXPECT_EQ(payloadFiles(dir()).size(), 2);
}

TEST_F(FileCacheTest, ACorruptIndexIsRecreatedEmpty) {
    server_.getFixed("/a.mp4", 200, bytes(100), "video/mp4");
    QString stale;
    {
        FileCache cache(dir());
        stale = *await(cache.download(url("/a.mp4")));
    }
    for (const char* suffix : {"-wal", "-shm"}) QFile::remove(dir() + "/index.sqlite" + suffix);
    {
        QFile index(dir() + "/index.sqlite");
        ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
        index.write(QByteArray(8192, '\x5a'));
    }
    FileCache cache(dir());
    ASSERT_TRUE(cache.isUsable());
    EXPECT_EQ(cache.entryCount(), 0);
    EXPECT_EQ(cache.lookupNow(url("/a.mp4")), std::nullopt);
    EXPECT_FALSE(QFile::exists(stale));  // files of the lost index are swept
    EXPECT_TRUE(await(cache.download(url("/a.mp4"))).has_value());
    EXPECT_TRUE(FileCache(dir()).lookupNow(url("/a.mp4")).has_value());
}

TEST_F(FileCacheTest, AnUnwritableDirectoryGivesAnEmptyCacheNotAFailure) {
    QFile blocker(dir() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    server_.getFixed("/a.mp4", 200, bytes(100), "video/mp4");
    FileCache cache(dir() + "/file/media");  // a path through a plain file
    EXPECT_FALSE(cache.isUsable());
    EXPECT_EQ(cache.lookupNow(url("/a.mp4")), std::nullopt);
    EXPECT_EQ(await(cache.download(url("/a.mp4"))), std::nullopt);
}

TEST_F(FileCacheTest, LeftOverTemporaryFilesAreRemovedOnOpen) {
    QDir().mkpath(dir());
    const QString leftover = dir() + "/" + FileCache::temporaryPrefix() + "Ab12Cd";
    QFile f(leftover);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("half a video");
    f.close();
    const QString unrelated = dir() + "/notes.txt";
    QFile g(unrelated);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.close();

    FileCache cache(dir());
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(unrelated));  // only the cache's own names are touched
}

TEST_F(FileCacheTest, DestroyingTheCacheDuringADownloadEndsItCleanly) {
    SlowBody slow{.total = 400000, .pause = std::chrono::milliseconds(20)};
    slow.serve(server_, "/long.mp4");
    auto cache = std::make_unique<FileCache>(dir());
    auto waiting = cache->download(url("/long.mp4"));
    ASSERT_TRUE(waitUntil([&] { return *slow.sent > 8000; }));
    cache.reset();
    EXPECT_EQ(await(std::move(waiting)), std::nullopt);
    *slow.stop = true;
    EXPECT_TRUE(payloadFiles(dir()).isEmpty());
}

TEST_F(FileCacheTest, SurvivesAKilledProcessInTheMiddleOfADownload) {
    // Long enough (about 40 s) that the helper is still downloading when it is killed.
    SlowBody slow{.total = 8000000, .pause = std::chrono::milliseconds(20)};
    slow.serve(server_, "/killed.mp4");
    const QUrl u = url("/killed.mp4");

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QStringLiteral(KIVO_CACHE_DOWNLOAD_HELPER), {dir(), u.toString()});
    ASSERT_TRUE(helper.waitForStarted(kivo::test::scaledMs(30000)));
    // The helper has been writing for a while now. Its temporary file need not have a name
    // yet (Qt may create it unnamed), so the amount served is what tells.
    ASSERT_TRUE(waitUntil([&] { return *slow.sent > 200000; }));
    ASSERT_EQ(helper.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(helper.processId()), SIGKILL);
    ASSERT_TRUE(helper.waitForFinished(kivo::test::scaledMs(30000)));
    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
    *slow.stop = true;

    FileCache cache(dir());
    EXPECT_TRUE(cache.isUsable());
    EXPECT_EQ(cache.lookupNow(u), std::nullopt);
    EXPECT_EQ(cache.entryCount(), 0);
    EXPECT_TRUE(payloadFiles(dir()).isEmpty()) << payloadFiles(dir()).join(',').toStdString();

    // And the next use downloads it properly.
    server_.getFixed("/again.mp4", 200, bytes(3000), "video/mp4");
    EXPECT_TRUE(await(cache.download(url("/again.mp4"))).has_value());
}

}  // namespace

namespace {

// Skipping the syncs would pass every other test: the order is what makes a power cut safe.
TEST_F(FileCacheTest, ACommitSyncsTheFileThenTheFolderBeforeTheIndexRow) {
    server_.getFixed("/s.mp4", 200, bytes(3000), "video/mp4");
    const QUrl u = url("/s.mp4");
    const QString finalPath = dir() + "/" + FileCache::fileNameFor(u);
    struct Call {
        kivo::platform::CacheSync what;
        QString path;
        bool finalFileThere;
        bool indexed;
    };
    std::vector<Call> calls;
    // What another process would see in the index right now.
    const auto indexedElsewhere = [this](const QUrl& u) {
        bool found = false;
        {
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "reader");
            reader.setDatabaseName(dir() + "/index.sqlite");
            reader.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (reader.open()) {
                QSqlQuery q(reader);
                q.prepare("SELECT 1 FROM entries WHERE url = ?");
                q.addBindValue(QString::fromUtf8(u.toEncoded()));
                found = q.exec() && q.next();
            }
        }
        QSqlDatabase::removeDatabase("reader");
        return found;
    };
    FileCacheOptions options;
    options.sync = [&](int fd, kivo::platform::CacheSync what, const QString& path) {
        EXPECT_GE(fd, 0);
        calls.push_back({what, path, QFileInfo::exists(finalPath), indexedElsewhere(u)});
        return true;
    };
    FileCache cache(dir(), options);
    ASSERT_EQ(await(cache.download(u)), finalPath);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, kivo::platform::CacheSync::file);
    EXPECT_TRUE(calls[0].path.startsWith(dir() + "/" + FileCache::temporaryPrefix()));
    EXPECT_FALSE(calls[0].finalFileThere);
    EXPECT_FALSE(calls[0].indexed);
    EXPECT_EQ(calls[1].what, kivo::platform::CacheSync::folder);
    EXPECT_EQ(calls[1].path, QDir(dir()).absolutePath());
    EXPECT_TRUE(calls[1].finalFileThere);
    EXPECT_FALSE(calls[1].indexed);
    EXPECT_TRUE(FileCache(dir()).lookupNow(u).has_value());

    // A sync that fails keeps the file out of the cache.
    calls.clear();
    FileCacheOptions failing;
    failing.sync = [](int, kivo::platform::CacheSync what, const QString&) {
        return what != kivo::platform::CacheSync::folder;
    };
    QTemporaryDir other;
    FileCache refusing(other.path(), failing);
    server_.getFixed("/t.mp4", 200, bytes(3000), "video/mp4");
    EXPECT_EQ(await(refusing.download(url("/t.mp4"))), std::nullopt);
    EXPECT_TRUE(payloadFiles(other.path()).isEmpty()) << payloadFiles(other.path()).join(',').toStdString();

    // Without syncing (a benchmark's choice) nothing is called.
    FileCacheOptions unsynced;
    unsynced.syncToDisk = false;
    unsynced.sync = [&](int, kivo::platform::CacheSync, const QString&) {
        ADD_FAILURE() << "synced although syncToDisk is false";
        return true;
    };
    QTemporaryDir third;
    EXPECT_TRUE(FileCache(third.path(), unsynced).store(u, "abc").has_value());
}

// An index that another process holds locked is not corrupt: files and index stay.
TEST_F(FileCacheTest, ALockedIndexIsLeftAloneAndTheCacheStreams) {
    server_.getFixed("/a.mp4", 200, bytes(1000), "video/mp4");
    QString cached;
    {
        FileCache cache(dir());
        cached = *await(cache.download(url("/a.mp4")));
    }
    const QString name = QStringLiteral("locker");
    {
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        locker.setDatabaseName(dir() + "/index.sqlite");
        ASSERT_TRUE(locker.open());
        QSqlQuery q(locker);
        ASSERT_TRUE(q.exec("PRAGMA locking_mode=EXCLUSIVE"));
        ASSERT_TRUE(q.exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(q.exec("UPDATE entries SET last_used = last_used"));

        FileCache blocked(dir(), FileCacheOptions{.busyTimeout = std::chrono::milliseconds(100)});
        EXPECT_FALSE(blocked.isUsable());
        EXPECT_EQ(blocked.lookupNow(url("/a.mp4")), std::nullopt);
        EXPECT_TRUE(QFile::exists(cached));
        q.exec("COMMIT");
    }
    QSqlDatabase::removeDatabase(name);
    FileCache after(dir());
    ASSERT_TRUE(after.isUsable());
    EXPECT_EQ(after.lookupNow(url("/a.mp4")), cached);
}

// Without a length the limit can only be met while the body streams: the download stops at
// the first byte too many instead of reading on.
TEST_F(FileCacheTest, AnUnannouncedBodyOverTheLimitStopsWhileItStreams) {
    const std::size_t total = std::size_t(256) << 20;
    auto sent = std::make_shared<std::atomic<std::size_t>>(0);
    server_.get("/endless.mp4", [sent, total](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("video/mp4", [sent, total](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
                sink.done();
                return true;
            }
            static const std::string piece(64 << 10, 'e');
            static const std::string first = kivo::test::asMedia(piece);
            const std::string& next = offset == 0 ? first : piece;
            if (!sink.write(next.data(), next.size())) return false;
            *sent += piece.size();
            return true;
        });
    });
    FileCache cache(dir(), FileCacheOptions{.sizeLimit = 1 << 20});
    QString reason;
    QObject::connect(&cache, &FileCache::downloadFailed, [&](const QUrl&, const QString& why) { reason = why; });
    EXPECT_EQ(await(cache.download(url("/endless.mp4"))), std::nullopt);
    EXPECT_EQ(reason, QStringLiteral("larger than the cache size limit"));
    EXPECT_LT(*sent, total / 8) << *sent;
    EXPECT_TRUE(payloadFiles(dir()).isEmpty());
}

TEST_F(FileCacheTest, StoresBytesObtainedElsewhere) {
    FileCache cache(dir(), FileCacheOptions{.sizeLimit = 1000});
    const QUrl u("https://cdn.example/pictures/p.png");
    const auto path = cache.store(u, QByteArray(300, 'p'));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(cache.lookupNow(u), path);
    EXPECT_EQ(readFile(*path), QByteArray(300, 'p'));
    EXPECT_EQ(cache.store(u, QByteArray(2000, 'p')), std::nullopt);  // over the limit
    EXPECT_EQ(cache.store(QUrl::fromLocalFile("/tmp/x.png"), "x"), std::nullopt);
    EXPECT_EQ(cache.store(QUrl("https://cdn.example/empty"), QByteArray()), std::nullopt);
    EXPECT_EQ(cache.lookupNow(u), path);  // a refused store keeps the old entry
    EXPECT_EQ(payloadFiles(dir()).size(), 1);
}

}  // namespace

// The media check, as a table: the first bytes of what the module plays, and what a portal,
// a proxy or a broken backend sends instead.
TEST(MediaSignature, KnownContainersPassEverythingElseIsRefused) {
    using kivo::platform::mediaSignatureOf;
    const auto b = [](const char* data, std::size_t n) { return QByteArray(data, qsizetype(n)); };
    QByteArray ts(376, '\0');
    ts[0] = ts[188] = 0x47;
    const struct {
        QByteArray head;
        const char* format;
    } cases[] = {
        {b("\0\0\0\x20" "ftypisom\0\0\x02\0", 16), "iso-bmff"},
        {b("\0\0\0\x08" "moov", 8), "iso-bmff"},
        {b("\x1A\x45\xDF\xA3\x9F\x42\x86\x81", 8), "matroska"},
        {b("ID3\x04\0\0\0\0\0\x23", 10), "mp3"},
        {b("\xFF\xFB\x90\x64\0\0", 6), "mp3"},
        {b("\xFF\xF1\x50\x80\x02\x1F\xFC", 7), "aac"},
        {b("OggS\0\x02", 6), "ogg"},
        {b("fLaC\0\0\0\x22", 8), "flac"},
        {b("RIFF\x24\0\0\0WAVEfmt ", 16), "wave"},
        {b("RIFF\x24\0\0\0WEBPVP8 ", 16), "webp"},
        {ts, "mpeg-ts"},
        {b("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "png"},
        {b("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), "jpeg"},
        {b("GIF89a\x01\0\x01\0", 10), "gif"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "svg"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><svg/>", "svg"},
        {"<html><body>Login required</body></html>", ""},
        {"<!DOCTYPE html>\n<html>", ""},
        {"<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">", ""},
        {"{\"success\": false}", ""},
        {"Login required", ""},
        {b("RIFF\x24\0\0\0JUNK", 12), ""},
        {b("\0\0\0\0\0\0\0\0", 8), ""},
        {b("\xFF\xFF\xFF\xFF", 4), ""},  // no valid frame header
        {QByteArray(ts.left(188)) + "x", ""},  // one sync byte is no stream
        {QByteArray(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mediaSignatureOf(c.head).toStdString(), c.format) << c.head.left(24).toHex().toStdString();

    using kivo::platform::isNonMediaContentType;
    for (const char* type : {"text/html", "TEXT/HTML; charset=utf-8", "text/plain", "application/json",
                             "application/problem+json", "application/xhtml+xml", "application/vnd.api+json"})
        EXPECT_TRUE(isNonMediaContentType(QString::fromLatin1(type))) << type;
    for (const char* type : {"", "video/mp4", "audio/mpeg", "image/png", "image/svg+xml",
                             "application/octet-stream", "binary/octet-stream"})
        EXPECT_FALSE(isNonMediaContentType(QString::fromLatin1(type))) << type;
}

// A file the player could not open is forgotten, file and entry, also for the next process;
// a file in the folder that is a link to somewhere else is never handed out.
TEST_F(FileCacheTest, ADroppedFileOrALinkIsAMissAndIsFetchedAgain) {
    server_.getFixed("/a.mp4", 200, bytes(1000), "video/mp4");
    server_.getFixed("/b.mp4", 200, bytes(1000, 'k'), "video/mp4");
    FileCache cache(dir());
    const QUrl a = url("/a.mp4");
    const QUrl b = url("/b.mp4");
    const auto pa = await(cache.download(a));
    const auto pb = await(cache.download(b));
    ASSERT_TRUE(pa && pb);

    EXPECT_TRUE(cache.drop(a));
    EXPECT_FALSE(cache.drop(a));
    EXPECT_FALSE(QFileInfo::exists(*pa));
    EXPECT_EQ(FileCache(dir()).lookupNow(a), std::nullopt);
    EXPECT_EQ(cache.lookupNow(b), pb);

    // The same size, somewhere outside the folder.
    QTemporaryDir outside;
    const QString elsewhere = outside.path() + QStringLiteral("/secret");
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(bytes(1000, 'z')));
    }
    ASSERT_TRUE(QFile::remove(*pb));
    ASSERT_TRUE(QFile::link(elsewhere, *pb));
    EXPECT_EQ(cache.lookupNow(b), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(elsewhere));  // the link went, not what it pointed at

    EXPECT_EQ(await(cache.download(a)), pa);
    EXPECT_EQ(await(cache.download(b)), pb);
    EXPECT_EQ(readFile(*pb).toStdString(), bytes(1000, 'k'));
    EXPECT_EQ(requestsFor("/a.mp4"), 2u);
    EXPECT_EQ(requestsFor("/b.mp4"), 2u);
}

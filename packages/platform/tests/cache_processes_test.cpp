// The file cache under several processes on one folder and on a full disk.
#include "platform/cache/file_cache.h"

#include "qt_test_helpers.h"
#include "media_bytes.h"
#include "test_cores.h"
#include "test_server.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

using kivo::platform::FileCache;
using kivo::test::await;
using kivo::test::waitUntil;
using kivo::test::readFile;

namespace {

// The body served for a path: its size and bytes follow from the path, so that every
// process that downloads it stores the same file.
std::string bodyFor(const std::string& path) {
    const std::size_t seed = std::hash<std::string>{}(path);
    const std::size_t size = 20000 + seed % 40000;
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (seed + i * 7) % 23);
    return kivo::test::asMedia(std::move(s));
}

// Serves bodyFor(path) for every path, in pieces with short pauses, so that downloads of
// several processes overlap.
void serveBodies(kivo::test::TestServer& server) {
    server.raw().set_keep_alive_max_count(1);
    server.get(".*", [](const httplib::Request& req, httplib::Response& res) {
        auto body = std::make_shared<std::string>(bodyFor(req.path));
        res.set_content_provider(body->size(), "video/mp4",
                                 [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                     const std::size_t n = std::min<std::size_t>(length, 8192);
                                     return sink.write(body->data() + offset, n);
                                 });
    });
}

struct IndexRow {
    QString file;
    qint64 size = 0;
};

// The index as a separate reader sees it.
std::map<QString, IndexRow> readIndex(const QString& dir) {
    std::map<QString, IndexRow> rows;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dir + QStringLiteral("/index.sqlite"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT url, file, size FROM entries")))
                while (q.next())
                    rows[q.value(0).toString()] = {q.value(1).toString(), q.value(2).toLongLong()};
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Files in the cache directory other than the index, its journal and its lock.
QStringList payloadFiles(const QString& dir) {
    QStringList out;
    for (const QString& n : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!n.startsWith(QLatin1String("index.sqlite"))) out << n;
    return out;
}

}  // namespace

// Many processes start at once on one folder, round after round, each downloading URLs of
// its own and URLs that all of them download (so commits replace each other's files).
// Nobody may lose another's files: every download succeeds, every "cached" file is there,
// and at the end every indexed file is complete and every visible file indexed.
// Two processes per core, from four (still a crowd on one folder) up to sixteen: sixteen
// sanitizer processes a round on two cores outlast the test's time limit.
TEST(FileCacheProcesses, ManyAtOnceOnOneFolderLoseNothing) {
    kivo::test::TestServer server;
    serveBodies(server);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int processes = std::clamp(2 * kivo::test::availableCores(), 4, 16);
    RecordProperty("processes", processes);
    const int rounds = 6;
    std::map<QString, std::string> expected;  // URL -> body

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::unique_ptr<QProcess>> helpers;
        for (int p = 0; p < processes; ++p) {
            QStringList args{dir.path()};
            std::vector<std::string> paths;
            for (int k = 0; k < 3; ++k) paths.push_back("/shared/" + std::to_string((round + k) % 4) + ".mp4");
            for (int k = 0; k < 2; ++k)
                paths.push_back("/own/" + std::to_string(round) + "-" + std::to_string(p) + "-" +
                                std::to_string(k) + ".mp4");
            for (const auto& path : paths) {
                const QString url = QString::fromStdString(server.baseUrl() + path);
                args << url;
                expected[url] = bodyFor(path);
            }
            auto helper = std::make_unique<QProcess>();
            helper->setProcessChannelMode(QProcess::SeparateChannels);
            helper->start(QStringLiteral(KIVO_CACHE_DOWNLOAD_HELPER), args);
            helpers.push_back(std::move(helper));
        }
        int failures = 0;
        for (auto& helper : helpers) {
            ASSERT_TRUE(helper->waitForFinished(kivo::test::scaledMs(60000))) << "a helper hung";
            if (helper->exitStatus() != QProcess::NormalExit || helper->exitCode() != 0) {
                ++failures;
                ADD_FAILURE() << "helper failed: " << helper->readAllStandardError().toStdString();
            }
        }
        EXPECT_EQ(failures, 0);
    }

    const auto index = readIndex(dir.path());
    EXPECT_EQ(index.size(), expected.size());
    QStringList indexed;
    for (const auto& [url, row] : index) {
        indexed << row.file;
        const QString path = dir.path() + "/" + row.file;
        ASSERT_TRUE(QFileInfo(path).isFile()) << "indexed file missing: " << url.toStdString();
        EXPECT_EQ(QFileInfo(path).size(), row.size) << url.toStdString();
        EXPECT_EQ(readFile(path).toStdString(), expected[url]) << url.toStdString();
    }
    QStringList files = payloadFiles(dir.path());
    files.sort();
    indexed.sort();
    EXPECT_EQ(files, indexed) << "visible files that are not indexed, or leftovers";
    FileCache cache(dir.path());
    for (const auto& [url, body] : expected) EXPECT_TRUE(cache.lookupNow(QUrl(url))) << url.toStdString();
}

// A process that opens the folder while another one downloads leaves that download alone.
TEST(FileCacheProcesses, OpeningTheFolderLeavesALiveDownloadAlone) {
    kivo::test::TestServer server;
    server.raw().set_keep_alive_max_count(1);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto sent = std::make_shared<std::atomic<std::size_t>>(0);
    const std::string body = kivo::test::asMedia(std::string(200000, 'v'));
    server.get(".*", [release, sent, body](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(body.size(), "video/mp4",
                                 [release, sent, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // Half now, the rest once the other cache has opened.
                                     if (offset >= body.size() / 2 && !*release) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                         return true;
                                     }
                                     const std::size_t n = std::min<std::size_t>(8192, body.size() - offset);
                                     if (!sink.write(body.data() + offset, n)) return false;
                                     *sent += n;
                                     return true;
                                 });
    });
    QTemporaryDir dir;
    FileCache writer(dir.path());
    const QUrl url(QString::fromStdString(server.baseUrl() + "/v.mp4"));
    auto download = writer.download(url);
    ASSERT_TRUE(waitUntil([&] { return *sent >= body.size() / 2; }));
    kivo::test::spin(std::chrono::milliseconds(50));  // let the first half reach the file
    {
        FileCache other(dir.path());  // sweeps the folder as it opens
        EXPECT_TRUE(other.isUsable());
    }
    *release = true;
    const auto path = await(std::move(download));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(readFile(*path).size(), qsizetype(body.size()));
    EXPECT_EQ(FileCache(dir.path()).lookupNow(url), path);
}

namespace {

// A small tmpfs, so that the disk really fills up. Skips when it cannot be mounted.
class SmallDisk {
public:
    explicit SmallDisk(const char* size) {
        if (::geteuid() != 0) {
            why_ = "mounting a small tmpfs needs root";
            return;
        }
        const QString options = QStringLiteral("size=%1").arg(QLatin1String(size));
        if (::mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs", 0,
                    options.toLatin1().constData()) != 0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return why_; }
    QString path() const { return dir_.path(); }

    // Writes a filler until the disk is full; removing it frees the space again.
    void fill() {
        QFile filler(path() + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QFile topUp(path() + "/filler-2");  // the last partial block
        if (topUp.open(QIODevice::WriteOnly))
            while (topUp.write("f", 1) == 1 && topUp.flush()) {
            }
    }
    void unfill() {
        QFile::remove(path() + "/filler");
        QFile::remove(path() + "/filler-2");
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace

// A full disk is not a corrupt index: opening the cache then must keep every cached file and
// the index for the next start, and the module streams meanwhile.
TEST(FileCacheDisk, AFullDiskKeepsTheIndexAndEveryFile) {
    SmallDisk disk("2m");
    if (!disk.mounted()) GTEST_SKIP() << "skipped: " << disk.whyNot();
    kivo::test::TestServer server;
    serveBodies(server);
    const QString dir = disk.path() + "/media";
    std::vector<std::pair<QUrl, QString>> cached;
    {
        FileCache cache(dir);
        ASSERT_TRUE(cache.isUsable());
        for (const char* p : {"/a.mp4", "/b.mp4", "/c.mp4"}) {
            const QUrl url(QString::fromStdString(server.baseUrl() + p));
            const auto path = await(cache.download(url));
            ASSERT_TRUE(path.has_value());
            cached.emplace_back(url, *path);
        }
    }
    const QByteArray indexBefore = readFile(dir + "/index.sqlite");
    ASSERT_FALSE(indexBefore.isEmpty());

    disk.fill();
    {
        FileCache full(dir);
        EXPECT_FALSE(full.isUsable());
        EXPECT_EQ(full.lookupNow(cached[0].first), std::nullopt);  // streams instead
        EXPECT_EQ(await(full.download(QUrl(QString::fromStdString(server.baseUrl() + "/d.mp4")))),
                  std::nullopt);
    }
    EXPECT_EQ(readFile(dir + "/index.sqlite"), indexBefore);
    for (const auto& [url, path] : cached) EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();

    disk.unfill();
    FileCache later(dir);
    ASSERT_TRUE(later.isUsable());
    for (const auto& [url, path] : cached) EXPECT_EQ(later.lookupNow(url), path);
}

// A download that meets the full disk leaves nothing behind, and the cache goes on.
TEST(FileCacheDisk, ADownloadThatFillsTheDiskLeavesNothing) {
    SmallDisk disk("1m");
    if (!disk.mounted()) GTEST_SKIP() << "skipped: " << disk.whyNot();
    kivo::test::TestServer server;
    server.raw().set_keep_alive_max_count(1);
    server.getFixed("/big.mp4", 200, kivo::test::asMedia(std::string(3 << 20, 'b')), "video/mp4");
    server.getFixed("/small.mp4", 200, kivo::test::asMedia(std::string(1000, 's')), "video/mp4");
    const QString dir = disk.path() + "/media";
    FileCache cache(dir);
    ASSERT_TRUE(cache.isUsable());
    QString reason;
    QObject::connect(&cache, &FileCache::downloadFailed, [&](const QUrl&, const QString& why) { reason = why; });
    EXPECT_EQ(await(cache.download(QUrl(QString::fromStdString(server.baseUrl() + "/big.mp4")))), std::nullopt);
    EXPECT_TRUE(reason.contains(QStringLiteral("cannot write"))) << reason.toStdString();
    EXPECT_TRUE(payloadFiles(dir).isEmpty()) << payloadFiles(dir).join(',').toStdString();
    EXPECT_TRUE(await(cache.download(QUrl(QString::fromStdString(server.baseUrl() + "/small.mp4")))).has_value());
}

// A captive portal answers the first process with its login page; once the network is
// fixed, the next process downloads the real file: the page never entered the folder.
TEST(FileCacheProcesses, APortalPageInOneProcessIsNotCachedForTheNext) {
    kivo::test::TestServer server;
    server.raw().set_keep_alive_max_count(1);
    auto portal = std::make_shared<std::atomic<bool>>(true);
    const std::string body = kivo::test::asMedia(std::string(5000, 'm'));
    server.get("/clip.mp4", [portal, body](const httplib::Request&, httplib::Response& res) {
        if (*portal)
            res.set_content("<html><body>Login required</body></html>", "text/html");
        else
            res.set_content(body, "video/mp4");
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString url = QString::fromStdString(server.baseUrl() + "/clip.mp4");
    const auto run = [&] {
        QProcess helper;
        helper.start(QStringLiteral(KIVO_CACHE_DOWNLOAD_HELPER), {dir.path(), url});
        EXPECT_TRUE(helper.waitForFinished(kivo::test::scaledMs(60000))) << "the helper hung";
        return helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
    };
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(readIndex(dir.path()).empty());
    EXPECT_TRUE(payloadFiles(dir.path()).isEmpty());

    *portal = false;
    EXPECT_EQ(run(), 0);
    const auto index = readIndex(dir.path());
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(readFile(dir.path() + "/" + index.begin()->second.file).toStdString(), body);
}

// A phone gives an app far less memory than the cache's size limit. Reading a reply must
// take what it holds, not reserve the whole limit at every read (QIODevice::read(n) allocates
// n bytes first): under an address-space limit below 1 GiB a download of a few MiB succeeds.
TEST(FileCacheProcesses, ADownloadNeedsNoMoreMemoryThanItsBody) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
#endif
    kivo::test::TestServer server;
    serveBodies(server);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList args{dir.path()};
    for (int i = 0; i < 4; ++i) args << QString::fromStdString(server.baseUrl() + "/small/" + std::to_string(i) + ".mp4");
    QProcess helper;
    helper.setChildProcessModifier([] {
        const rlim_t limit = rlim_t(768) << 20;
        const struct rlimit as{limit, limit};
        ::setrlimit(RLIMIT_AS, &as);
    });
    helper.start(QStringLiteral(KIVO_CACHE_DOWNLOAD_HELPER), args);
    ASSERT_TRUE(helper.waitForFinished(kivo::test::scaledMs(60000))) << "the helper hung";
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit) << helper.readAllStandardError().toStdString();
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    EXPECT_EQ(readIndex(dir.path()).size(), 4u);
}

#include "platform/cache/file_cache.h"

#include "platform/cache/media_signature.h"

#include "platform/channel/completion.h"
#include "platform/network.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <QCoro/QCoroNetworkReply>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace kivo::platform {

namespace {

const QString kIndexName = QStringLiteral("index.sqlite");

// The most a download takes from its reply at once (the reply's buffer holds at most 1 MiB).
constexpr qint64 kDrainChunkBytes = qint64(1) << 20;

bool isDownloadable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString keyFor(const QUrl& url) { return QString::fromUtf8(url.toEncoded()); }

const QRegularExpression& storedNamePattern() {
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{64}(\\.[A-Za-z0-9]{1,5})?$"));
    return re;
}

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("kivo-file-cache-%1").arg(counter.fetch_add(1));
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Takes a flock on `fd`, trying until `timeout` has passed.
bool lockWithin(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (int pause = 1;; pause = std::min(pause * 2, 20)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QThread::msleep(static_cast<unsigned long>(pause));
    }
}

// A download's temporary file: a fresh ".part-" name, held under an exclusive flock for as
// long as it is open, so that a sweep in any process can tell it from a dead writer's.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ < 0) return;
        if (!path_.isEmpty()) ::unlink(native(path_).constData());
        ::close(fd_);
    }

    bool create(const QString& dir, QString* reason) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            QString name = FileCache::temporaryPrefix();
            for (int i = 0; i < 12; ++i)
                name += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)]);
            const QString path = dir + QLatin1Char('/') + name;
            const int fd = ::open(native(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                *reason = QStringLiteral("cannot create a file in the cache: ") + errnoText();
                return false;
            }
            // A sweep may have taken the new name for a dead writer's between open and lock:
            // then the file is unlinked or locked by the sweep, and another name is tried.
            struct stat st {};
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
                ::close(fd);
                continue;
            }
            fd_ = fd;
            path_ = path;
            return true;
        }
        *reason = QStringLiteral("cannot create a file in the cache");
        return false;
    }

    bool write(const char* data, qint64 size) {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, std::size_t(size));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= n;
        }
        return true;
    }

    int fd() const { return fd_; }
    const QString& path() const { return path_; }
    // After a rename the name is no longer ours to remove; the lock stays until destruction.
    void renamed() { path_.clear(); }

private:
    int fd_ = -1;
    QString path_;
};

bool defaultSync(int fd, CacheSync, const QString&) {
    while (::fsync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Why an index could not be opened: only real corruption is worth throwing the index away.
enum class OpenResult { ok, corrupt, unavailable };

bool isCorruption(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok) return false;
    const int primary = code & 0xFF;
    return primary == 11 /* SQLITE_CORRUPT */ || primary == 26 /* SQLITE_NOTADB */;
}

}  // namespace

namespace detail {

// One running download; everyone who asks for the same URL waits on the same job. Waiters
// are Completions: one that completes after the application's last event loop turn is still
// resumed (a signal awaited through QCoro would leave its frame suspended for ever).
struct DownloadJob {
    bool done = false;
    std::optional<QString> path;
    std::vector<Completion<std::optional<QString>>> waiters;

    void finish(std::optional<QString> result) {
        done = true;
        path = std::move(result);
        for (auto& waiter : std::exchange(waiters, {})) waiter.complete(path);
    }
};

struct FileCacheState {
    QString dir;
    FileCacheOptions options;
    QString connectionName;
    bool usable = false;
    int lockFd = -1;
    qint64 clock = 0;  // last-used stamps only ever grow, so LRU order is exact
    std::map<QString, std::shared_ptr<DownloadJob>> jobs;
    std::vector<QPointer<QNetworkReply>> replies;
    std::optional<QSqlQuery> selectQuery;
    std::optional<QSqlQuery> touchQuery;
    ~FileCacheState() {
        abortDownloads();
        closeIndex();
        if (lockFd >= 0) ::close(lockFd);
    }

    // Running downloads resume, find their reply aborted and end their waiters.
    void abortDownloads() {
        const auto running = replies;
        for (const auto& reply : running)
            if (reply) reply->abort();
    }

    QSqlDatabase db() const { return QSqlDatabase::database(connectionName, false); }

    QString indexPath() const { return dir + QLatin1Char('/') + kIndexName; }
    QString pathOf(const QString& file) const { return dir + QLatin1Char('/') + file; }

    bool sync(int fd, CacheSync what, const QString& path) const {
        if (!options.syncToDisk) return true;
        return options.sync ? options.sync(fd, what, path) : defaultSync(fd, what, path);
    }

    // The folder lock: held around every change of the visible files.
    class FolderLock {
    public:
        explicit FolderLock(const FileCacheState& s)
            : fd_(s.lockFd >= 0 && lockWithin(s.lockFd, s.options.busyTimeout) ? s.lockFd : -1) {}
        ~FolderLock() {
            if (fd_ >= 0) ::flock(fd_, LOCK_UN);
        }
        FolderLock(const FolderLock&) = delete;
        FolderLock& operator=(const FolderLock&) = delete;
        explicit operator bool() const { return fd_ >= 0; }

    private:
        int fd_;
    };

    void closeIndex() {
        selectQuery.reset();
        touchQuery.reset();
        if (QSqlDatabase::contains(connectionName)) {
            {
                QSqlDatabase d = db();
                if (d.isOpen()) d.close();
            }
            QSqlDatabase::removeDatabase(connectionName);
        }
    }

    // Runs one statement; on failure records whether the index looked corrupt.
    bool exec(QSqlQuery& q, const QString& sql, OpenResult* result) {
        if (q.exec(sql)) return true;
        *result = isCorruption(q.lastError()) ? OpenResult::corrupt : OpenResult::unavailable;
        qWarning("file cache: %s failed in %s: %s", qPrintable(sql), qPrintable(dir),
                 qPrintable(q.lastError().text()));
        return false;
    }

    OpenResult openIndex() {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        d.setDatabaseName(indexPath());
        d.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qint64(options.busyTimeout.count())));
        if (!d.open()) {
            qWarning("file cache: cannot open the index in %s: %s", qPrintable(dir),
                     qPrintable(d.lastError().text()));
            return isCorruption(d.lastError()) ? OpenResult::corrupt : OpenResult::unavailable;
        }
        OpenResult result = OpenResult::ok;
        QSqlQuery q(d);
        if (!exec(q, QStringLiteral("PRAGMA journal_mode=WAL"), &result)) return result;
        if (!q.next() || q.value(0).toString().toLower() != QLatin1String("wal"))
            return OpenResult::unavailable;
        q.finish();
        if (!exec(q, QStringLiteral("PRAGMA synchronous=NORMAL"), &result) ||
            !exec(q, QStringLiteral("CREATE TABLE IF NOT EXISTS entries ("
                                    " url TEXT PRIMARY KEY NOT NULL,"
                                    " file TEXT NOT NULL,"
                                    " size INTEGER NOT NULL,"
                                    " last_used INTEGER NOT NULL)"),
                  &result) ||
            !exec(q, QStringLiteral("CREATE INDEX IF NOT EXISTS entries_last_used ON entries(last_used)"),
                  &result) ||
            !exec(q, QStringLiteral("PRAGMA quick_check"), &result))
            return result;
        if (!q.next()) return OpenResult::unavailable;
        if (q.value(0).toString() != QLatin1String("ok")) return OpenResult::corrupt;
        q.finish();
        if (!exec(q, QStringLiteral("SELECT COALESCE(MAX(last_used), 0) FROM entries"), &result))
            return result;
        if (!q.next()) return OpenResult::unavailable;
        clock = q.value(0).toLongLong();
        q.finish();
        selectQuery.emplace(d);
        touchQuery.emplace(d);
        if (!selectQuery->prepare(QStringLiteral("SELECT file, size FROM entries WHERE url = ?")) ||
            !touchQuery->prepare(QStringLiteral("UPDATE entries SET last_used = ? WHERE url = ?")))
            return OpenResult::unavailable;
        return OpenResult::ok;
    }

    void open() {
        if (!QDir().mkpath(dir)) return;
        lockFd = ::open(native(dir + QLatin1Char('/') + FileCache::lockFileName()).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd < 0) {
            qWarning("file cache: cannot create the lock file in %s: %s", qPrintable(dir),
                     qPrintable(errnoText()));
            sweepTemporaryFiles();
            return;
        }
        OpenResult result = openIndex();
        if (result == OpenResult::corrupt) {
            // A damaged index is worth less than a working module: start over empty.
            qWarning("file cache: the index in %s is corrupt, recreating it", qPrintable(dir));
            closeIndex();
            if (FolderLock lock{*this}) {
                for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                    QFile::remove(indexPath() + QLatin1String(suffix));
                result = openIndex();
            } else {
                result = OpenResult::unavailable;
            }
        }
        usable = result == OpenResult::ok;
        if (!usable) {
            // A full disk, an I/O error or someone else's lock: the files and the index stay
            // for a later start; this one streams.
            qWarning("file cache: the index in %s is not available; videos stream instead",
                     qPrintable(dir));
            closeIndex();
        }
        sweepTemporaryFiles();
        if (usable) sweepUnindexedFiles();
    }

    // Temporary files whose writer is gone: their lock is free. A live writer, in this
    // process or another, holds its lock until it has renamed or removed its file.
    void sweepTemporaryFiles() {
        const QDir d(dir);
        const auto names = d.entryList({FileCache::temporaryPrefix() + QLatin1Char('*')},
                                       QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            const QByteArray path = native(d.filePath(name));
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) continue;
            struct stat held {}, named {};
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                ::lstat(path.constData(), &named) == 0 && held.st_ino == named.st_ino &&
                held.st_dev == named.st_dev)
                ::unlink(path.constData());
            ::close(fd);
        }
    }

    // Files the index does not know: under the folder lock no commit is half done, so these
    // are what a crash between a rename and its index row left, or what a lost index knew.
    void sweepUnindexedFiles() {
        FolderLock lock{*this};
        if (!lock) return;
        std::set<QString> known;
        {
            QSqlQuery q(db());
            if (!q.exec(QStringLiteral("SELECT file FROM entries"))) return;
            while (q.next()) known.insert(q.value(0).toString());
        }
        const QDir d(dir);
        const auto names = d.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names)
            if (storedNamePattern().match(name).hasMatch() && !known.count(name))
                QFile::remove(d.filePath(name));
    }

    qint64 nextStamp() {
        clock = std::max(QDateTime::currentMSecsSinceEpoch(), clock + 1);
        return clock;
    }

    bool removeEntry(const QString& key) {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("DELETE FROM entries WHERE url = ?"));
        q.addBindValue(key);
        return q.exec();
    }

    // The stored entry of `key` when its file is there and of its size; nothing otherwise.
    std::optional<std::pair<QString, qint64>> storedEntry(const QString& key) {
        QSqlQuery& q = *selectQuery;
        q.addBindValue(key);
        if (!q.exec())
            throw FileCacheError("file cache lookup failed: " + q.lastError().text().toStdString());
        if (!q.next()) {
            q.finish();
            return std::nullopt;
        }
        std::pair<QString, qint64> entry{q.value(0).toString(), q.value(1).toLongLong()};
        q.finish();
        return entry;
    }

    std::optional<QString> lookup(const QUrl& url) {
        if (!usable || !isDownloadable(url)) return std::nullopt;
        const QString key = keyFor(url);
        const QString expected = FileCache::fileNameFor(url);
        const auto intact = [&](const std::pair<QString, qint64>& entry) {
            const QFileInfo info(pathOf(entry.first));
            // A link put in the folder would make the cache hand out a file from elsewhere.
            return entry.first == expected && !info.isSymLink() && info.isFile() &&
                   info.size() == entry.second;
        };
        auto entry = storedEntry(key);
        if (!entry) return std::nullopt;
        if (!intact(*entry)) {
            // Gone or changed behind the index, or being replaced by another process right
            // now: look again under the lock, and drop the entry only if it is still broken.
            FolderLock lock{*this};
            if (!lock) return std::nullopt;
            entry = storedEntry(key);
            if (!entry) return std::nullopt;
            if (!intact(*entry)) {
                removeEntry(key);
                if (entry->first == expected) QFile::remove(pathOf(entry->first));
                return std::nullopt;
            }
        }
        QSqlQuery& t = *touchQuery;
        t.addBindValue(nextStamp());
        t.addBindValue(key);
        t.exec();  // a lost stamp only makes eviction less exact
        t.finish();
        return pathOf(expected);
    }

    // The entry of `url` and its file go, under the folder lock; true when there was one.
    bool drop(const QUrl& url) {
        if (!usable || !isDownloadable(url)) return false;
        const QString key = keyFor(url);
        FolderLock lock{*this};
        if (!lock) return false;
        const auto entry = storedEntry(key);
        if (!entry) return false;
        if (!removeEntry(key)) return false;
        if (entry->first == FileCache::fileNameFor(url)) QFile::remove(pathOf(entry->first));
        return true;
    }

    // Moves a complete, synced temporary file into place and enters it in the index. Under
    // the folder lock: rename, sync the folder, then the row. A crash anywhere leaves either
    // nothing visible or a visible file without a row, which the next sweep removes.
    std::optional<QString> commit(const QUrl& url, TemporaryFile& temp, qint64 size,
                                  QString* reason) {
        if (!usable) {
            *reason = QStringLiteral("the cache index is not available");
            return std::nullopt;
        }
        const QString key = keyFor(url);
        const QString file = FileCache::fileNameFor(url);
        const QString path = pathOf(file);
        FolderLock lock{*this};
        if (!lock) {
            *reason = QStringLiteral("the cache folder is locked by another process");
            return std::nullopt;
        }
        if (::rename(native(temp.path()).constData(), native(path).constData()) != 0) {
            *reason = QStringLiteral("cannot move the download into place: ") + errnoText();
            return std::nullopt;
        }
        temp.renamed();
        const int dirFd = ::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = dirFd >= 0 && sync(dirFd, CacheSync::folder, dir);
        if (dirFd >= 0) ::close(dirFd);
        QSqlDatabase d = db();
        bool entered = false;
        if (!synced) {
            *reason = QStringLiteral("cannot sync the cache folder");
        } else if (!d.transaction()) {
            *reason = d.lastError().text();
        } else {
            QSqlQuery q(d);
            q.prepare(QStringLiteral(
                "INSERT OR REPLACE INTO entries (url, file, size, last_used) VALUES (?, ?, ?, ?)"));
            q.addBindValue(key);
            q.addBindValue(file);
            q.addBindValue(size);
            q.addBindValue(nextStamp());
            if (!q.exec()) {
                *reason = q.lastError().text();
                d.rollback();
            } else if (!d.commit()) {
                *reason = d.lastError().text();
                d.rollback();
            } else {
                entered = true;
            }
        }
        if (!entered) {
            // Still under the lock: nobody saw the file, and an older row for the URL now
            // points at a missing file, which a lookup treats as a miss.
            QFile::remove(path);
            return std::nullopt;
        }
        return path;
    }

    qint64 totalSize() {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT COALESCE(SUM(size), 0) FROM entries")) || !q.next())
            return 0;
        return q.value(0).toLongLong();
    }

    // Least recently used entries go until the cache fits its limit; `keep` (the entry
    // just added) stays. Rows first, files second, both under the folder lock, so that a
    // download of the same URL in another process cannot slip in between.
    void evict(const QString& keep) {
        if (totalSize() <= options.sizeLimit) return;
        FolderLock lock{*this};
        if (!lock) return;
        qint64 total = totalSize();
        while (total > options.sizeLimit) {
            QSqlQuery q(db());
            q.prepare(QStringLiteral("SELECT url, file, size FROM entries WHERE url != ? "
                                     "ORDER BY last_used ASC LIMIT 32"));
            q.addBindValue(keep);
            if (!q.exec()) return;
            std::vector<std::pair<QString, QString>> victims;
            while (q.next() && total > options.sizeLimit) {
                victims.emplace_back(q.value(0).toString(), q.value(1).toString());
                total -= q.value(2).toLongLong();
            }
            q.finish();
            if (victims.empty()) return;
            QSqlDatabase d = db();
            if (!d.transaction()) return;
            for (const auto& v : victims) removeEntry(v.first);
            if (!d.commit()) {
                d.rollback();
                return;
            }
            for (const auto& v : victims)
                if (storedNamePattern().match(v.second).hasMatch()) QFile::remove(pathOf(v.second));
        }
    }
};

}  // namespace detail

namespace {

using detail::DownloadJob;
using detail::FileCacheState;

void finishJob(const std::weak_ptr<FileCacheState>& weak, const QPointer<FileCache>& owner,
               const std::shared_ptr<DownloadJob>& job, const QUrl& url,
               std::optional<QString> path, const QString& reason) {
    bool open = false;
    if (auto state = weak.lock()) {
        open = true;
        const auto it = state->jobs.find(keyFor(url));
        if (it != state->jobs.end() && it->second == job) state->jobs.erase(it);
        std::erase_if(state->replies, [](const auto& r) { return !r || r->isFinished(); });
    }
    job->finish(path);
    // A cache being destroyed reports nothing more; its waiters still hear the end.
    if (open && owner) {
        if (path)
            emit owner->downloaded(url, *path);
        else
            emit owner->downloadFailed(url, reason);
    }
}

// Free coroutine: it holds the cache only weakly, so a cache destroyed mid-download is
// noticed after every suspension instead of being touched through a dangling pointer.
QCoro::Task<> runDownload(std::weak_ptr<FileCacheState> weak, QPointer<FileCache> owner,
                          std::shared_ptr<DownloadJob> job, QUrl url) {
    QString dir;
    qint64 limit = 0;
    std::chrono::milliseconds timeout{};
    {
        auto state = weak.lock();
        if (!state) co_return;
        dir = state->dir;
        limit = state->options.sizeLimit;
        timeout = state->options.transferTimeout;
    }

    auto file = std::make_shared<TemporaryFile>();
    {
        QString reason;
        if (!file->create(dir, &reason)) {
            finishJob(weak, owner, job, url, std::nullopt, reason);
            co_return;
        }
    }

    // A plain request: no credentials, cookies or headers of the REST clients, and an
    // identity encoding so that Content-Length is the length of what lands on disk.
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute,
                         QNetworkRequest::Manual);
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(static_cast<int>(timeout.count()));

    QPointer<QNetworkReply> reply = sharedNetworkAccessManager()->get(request);
    // Qt stops reading the socket while this much waits unread.
    reply->setReadBufferSize(qint64(1) << 20);
    if (auto state = weak.lock()) state->replies.push_back(reply);

    auto failure = std::make_shared<QString>();
    auto written = std::make_shared<qint64>(0);
    // The body's first bytes, until they show what it is: only media is ever committed.
    auto head = std::make_shared<QByteArray>();
    auto judged = std::make_shared<bool>(false);
    const auto judge = [head, judged, failure] {
        *judged = true;
        if (failure->isEmpty() && mediaSignatureOf(*head).isEmpty())
            *failure = QStringLiteral("not a known media format");
    };
    // Takes what the reply holds; false when it gave nothing (closed, or nothing there), so
    // that no loop over it can spin.
    const auto drain = [reply, file, failure, written, limit, head, judged, judge]() -> bool {
        if (!reply || !failure->isEmpty() || !reply->isOpen()) return false;
        // Never more than one byte past the limit: a body without a length that goes on for
        // ever is stopped there, not held. QIODevice::read(n) allocates n bytes up front, so
        // ask for what is there, never for the whole limit.
        const qint64 wanted = std::min(std::max<qint64>(0, limit - *written) + 1,
                                       std::clamp<qint64>(reply->bytesAvailable(), 1, kDrainChunkBytes));
        const QByteArray chunk = reply->read(wanted);
        if (chunk.isEmpty()) return false;
        if (*written + chunk.size() > limit) {
            *failure = QStringLiteral("larger than the cache size limit");
        } else if (!file->write(chunk.constData(), chunk.size())) {
            *failure = QStringLiteral("cannot write to the cache: ") + errnoText();
        } else {
            *written += chunk.size();
            if (!*judged) {
                head->append(chunk.left(kMediaSignatureBytes - head->size()));
                if (head->size() >= kMediaSignatureBytes) judge();
            }
        }
        if (!failure->isEmpty()) reply->abort();
        return failure->isEmpty();
    };
    const auto announced = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, failure, limit] {
        if (!reply) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit && failure->isEmpty()) {
            *failure = QStringLiteral("larger than the cache size limit");
            reply->abort();
        }
        // A login page or an error document answered with 200 is not the file asked for.
        const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (failure->isEmpty() && status == 200 && isNonMediaContentType(type)) {
            *failure = QStringLiteral("not media: ") + type;
            reply->abort();
        }
    });
    const auto arrived = QObject::connect(reply, &QIODevice::readyRead, reply, [drain] {
        while (drain()) {
        }
    });

    co_await reply.data();

    if (!reply) {
        finishJob(weak, owner, job, url, std::nullopt, QStringLiteral("download cancelled"));
        co_return;
    }
    while (reply->bytesAvailable() > 0 && drain()) {
    }
    // The slots hold the file: let it go with this frame, not with the reply.
    QObject::disconnect(announced);
    QObject::disconnect(arrived);
    reply->deleteLater();

    QString reason = *failure;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 received = *written;
    if (reason.isEmpty() && reply->error() != QNetworkReply::NoError)
        reason = reply->errorString();
    if (reason.isEmpty() && status != 200) reason = QStringLiteral("HTTP status %1").arg(status);
    if (reason.isEmpty() && length.isValid() && length.toLongLong() != received)
        reason = QStringLiteral("body cut off: %1 of %2 bytes")
                     .arg(received)
                     .arg(length.toLongLong());
    if (reason.isEmpty() && received == 0) reason = QStringLiteral("empty body");
    if (reason.isEmpty() && !*judged) {
        judge();  // a body shorter than the signature window
        reason = *failure;
    }

    auto state = weak.lock();
    if (reason.isEmpty() && !state) reason = QStringLiteral("cache closed");
    if (reason.isEmpty() && !state->sync(file->fd(), CacheSync::file, file->path()))
        reason = QStringLiteral("cannot write to the cache: ") + errnoText();
    if (!reason.isEmpty()) {
        state.reset();
        finishJob(weak, owner, job, url, std::nullopt, reason);
        co_return;  // the temporary file removes itself
    }
    auto path = state->commit(url, *file, received, &reason);
    if (path) state->evict(keyFor(url));
    state.reset();
    file.reset();
    finishJob(weak, owner, job, url, path, reason);
}

}  // namespace

FileCache::FileCache(const QString& directory, FileCacheOptions options, QObject* parent)
    : QObject(parent), state_(std::make_shared<detail::FileCacheState>()) {
    state_->dir = QDir(directory).absolutePath();
    state_->options = std::move(options);
    state_->connectionName = nextConnectionName();
    state_->open();
    // A download still running when the application quits would leave its waiters
    // suspended for ever; ending it lets them finish while the event loop is still there.
    if (auto* app = QCoreApplication::instance()) {
        std::weak_ptr<detail::FileCacheState> weak = state_;
        connect(app, &QCoreApplication::aboutToQuit, this, [weak] {
            if (auto state = weak.lock()) state->abortDownloads();
        });
    }
}

FileCache::~FileCache() = default;

QString FileCache::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/media");
}

QString FileCache::directory() const { return state_->dir; }
qint64 FileCache::sizeLimit() const { return state_->options.sizeLimit; }
bool FileCache::isUsable() const { return state_->usable; }

std::optional<QString> FileCache::lookupNow(const QUrl& url) { return state_->lookup(url); }

QCoro::Task<std::optional<QString>> FileCache::lookup(QUrl url) {
    co_return state_->lookup(url);
}

namespace {
std::shared_ptr<DownloadJob> startOrJoin(const std::shared_ptr<FileCacheState>& state,
                                         FileCache* owner, const QUrl& url) {
    const QString key = keyFor(url);
    if (auto it = state->jobs.find(key); it != state->jobs.end()) return it->second;
    auto job = std::make_shared<DownloadJob>();
    if (!isDownloadable(url) || !state->usable) {
        job->done = true;
        emit owner->downloadFailed(url, isDownloadable(url)
                                            ? QStringLiteral("the cache is not available")
                                            : QStringLiteral("not an http or https URL"));
        return job;
    }
    state->jobs.emplace(key, job);
    runDownload(state, owner, job, url);  // runs on by itself; the job reports the end
    return job;
}

QCoro::Task<std::optional<QString>> awaitJob(std::shared_ptr<DownloadJob> job) {
    if (job->done) {
        // QCoro 0.8 moves from an lvalue given to co_return: return a copy, or the next
        // waiter of the same job would find the path emptied.
        std::optional<QString> path = job->path;
        co_return path;
    }
    Completion<std::optional<QString>> done;
    job->waiters.push_back(done);
    auto waiting = done.wait();
    std::optional<QString> path = co_await std::move(waiting);
    co_return path;
}
}  // namespace

void FileCache::prefetch(const QUrl& url) { startOrJoin(state_, this, url); }

QCoro::Task<std::optional<QString>> FileCache::download(QUrl url) {
    return awaitJob(startOrJoin(state_, this, url));
}

bool FileCache::isDownloading(const QUrl& url) const {
    return state_->jobs.count(keyFor(url)) > 0;
}

std::optional<QString> FileCache::store(const QUrl& url, const QByteArray& data) {
    if (!isDownloadable(url) || !state_->usable || data.isEmpty() ||
        data.size() > state_->options.sizeLimit)
        return std::nullopt;
    TemporaryFile file;
    QString reason;
    if (!file.create(state_->dir, &reason) || !file.write(data.constData(), data.size()) ||
        !state_->sync(file.fd(), CacheSync::file, file.path()))
        return std::nullopt;
    auto path = state_->commit(url, file, data.size(), &reason);
    if (path) state_->evict(keyFor(url));
    return path;
}

bool FileCache::drop(const QUrl& url) {
    try {
        return state_->drop(url);
    } catch (const FileCacheError&) {
        return false;  // an index that cannot be read holds nothing to drop
    }
}

qint64 FileCache::entryCount() const {
    if (!state_->usable) return 0;
    QSqlQuery q(state_->db());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM entries")) || !q.next()) return 0;
    return q.value(0).toLongLong();
}

qint64 FileCache::totalSize() const { return state_->usable ? state_->totalSize() : 0; }

QString FileCache::fileNameFor(const QUrl& url) {
    QString name = QString::fromLatin1(
        QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex());
    const QString path = url.path(QUrl::FullyEncoded);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
        const QString ext = last.mid(dot + 1);
        if (plain.match(ext).hasMatch()) name += QLatin1Char('.') + ext;
    }
    return name;
}

QString FileCache::temporaryPrefix() { return QStringLiteral(".part-"); }

QString FileCache::lockFileName() { return kIndexName + QStringLiteral(".lock"); }

}  // namespace kivo::platform


#include "platform/cache/file_cache.h"

#include "platform/network.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThreadPool>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace kivo::platform {

namespace {

const QString kIndexName = QStringLiteral("index.sqlite");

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

// fsync of the directory makes a rename durable across a power cut.
void syncDirectory(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Makes a complete download durable under its final name: the data on disk, then the rename,
// then the directory entry. Thread-agnostic (no Qt object): downloads run it off the GUI
// thread, where an fsync can take tens of milliseconds. Empty on success, else why not.
QString placeFile(const QString& tempPath, const QString& path, const QString& dir, bool sync) {
    if (sync) {
        const int fd = ::open(QFile::encodeName(tempPath).constData(), O_RDONLY);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!synced) return QStringLiteral("cannot write to the cache: fsync failed");
    }
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(tempPath).toStdString(),
                            QFile::encodeName(path).toStdString(), ec);
    if (ec) return QString::fromStdString(ec.message());
    if (sync) syncDirectory(dir);
    return {};
}

// The answer of one piece of work on the thread pool, delivered on the GUI thread.
class PoolResult : public QObject {
    Q_OBJECT
public:
    bool done = false;
    QString value;
    void finish(QString v) {
        done = true;
        value = std::move(v);
        emit finished();
    }
signals:
    void finished();
};

QCoro::Task<QString> offThread(std::function<QString()> work) {
    auto result = std::make_shared<PoolResult>();
    QThreadPool::globalInstance()->start([result, work = std::move(work)] {
        QString value = work();
        QMetaObject::invokeMethod(result.get(), [result, value] { result->finish(value); },
                                  Qt::QueuedConnection);
    });
    if (!result->done) co_await qCoro(result.get(), &PoolResult::finished);
    QString value = result->value;
    co_return value;
}

}  // namespace

namespace detail {

// One running download; everyone who asks for the same URL waits on the same job.
class DownloadJob : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<QString> path;
signals:
    void finished();
};

struct FileCacheState {
    QString dir;
    FileCacheOptions options;
    QString connectionName;
    bool usable = false;
    qint64 clock = 0;  // last-used stamps only ever grow, so LRU order is exact
    std::map<QString, std::shared_ptr<DownloadJob>> jobs;
    std::vector<QPointer<QNetworkReply>> replies;
    std::optional<QSqlQuery> selectQuery;
    std::optional<QSqlQuery> touchQuery;

    ~FileCacheState() {
        // Running downloads resume, find their cache gone and clean up after themselves.
        const auto running = replies;
        for (const auto& reply : running)
            if (reply) reply->abort();
        closeIndex();
    }

    QSqlDatabase db() const { return QSqlDatabase::database(connectionName, false); }

    QString indexPath() const { return dir + QLatin1Char('/') + kIndexName; }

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

    bool exec(const QString& sql) {
        QSqlQuery q(db());
        return q.exec(sql);
    }

    bool openIndex() {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        d.setDatabaseName(indexPath());
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!d.open()) return false;
        {
            QSqlQuery q(d);
            if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next() ||
                q.value(0).toString().toLower() != QLatin1String("wal"))
                return false;
        }
        if (!exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) return false;
        if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS entries ("
                                 " url TEXT PRIMARY KEY NOT NULL,"
                                 " file TEXT NOT NULL,"
                                 " size INTEGER NOT NULL,"
                                 " last_used INTEGER NOT NULL)")))
            return false;
        if (!exec(QStringLiteral(
                "CREATE INDEX IF NOT EXISTS entries_last_used ON entries(last_used)")))
            return false;
        {
            QSqlQuery q(d);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
                q.value(0).toString() != QLatin1String("ok"))
                return false;
        }
        {
            QSqlQuery q(d);
            if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(last_used), 0) FROM entries")) ||
                !q.next())
                return false;
            clock = q.value(0).toLongLong();
        }
        selectQuery.emplace(d);
        touchQuery.emplace(d);
        return selectQuery->prepare(
                   QStringLiteral("SELECT file, size FROM entries WHERE url = ?")) &&
               touchQuery->prepare(
                   QStringLiteral("UPDATE entries SET last_used = ? WHERE url = ?"));
    }

    void open() {
        if (!QDir().mkpath(dir)) return;
        if (openIndex()) {
            usable = true;
        } else {
            // A damaged index is worth less than a working module: start over empty.
            qWarning("file cache: index in %s unreadable, recreating it", qPrintable(dir));
            closeIndex();
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(indexPath() + QLatin1String(suffix));
            usable = openIndex();
            if (!usable) {
                qWarning("file cache: cannot create an index in %s", qPrintable(dir));
                closeIndex();
            }
        }
        sweep();
    }

    // Removes unfinished downloads and files the index does not know (a rename whose
    // transaction never committed, an entry lost with a recreated index).
    void sweep() {
        std::set<QString> known;
        if (usable) {
            QSqlQuery q(db());
            if (!q.exec(QStringLiteral("SELECT file FROM entries"))) return;
            while (q.next()) known.insert(q.value(0).toString());
        }
        const QDir d(dir);
        const auto names = d.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            if (name.startsWith(FileCache::temporaryPrefix())) {
                QFile::remove(d.filePath(name));
            } else if (storedNamePattern().match(name).hasMatch() && !known.count(name)) {
                QFile::remove(d.filePath(name));
            }
        }
    }

    qint64 nextStamp() {
        clock = std::max(QDateTime::currentMSecsSinceEpoch(), clock + 1);
        return clock;
    }

    void removeEntry(const QString& key) {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("DELETE FROM entries WHERE url = ?"));
        q.addBindValue(key);
        q.exec();
    }

    std::optional<QString> lookup(const QUrl& url) {
        if (!usable || !isDownloadable(url)) return std::nullopt;
        const QString key = keyFor(url);
        QSqlQuery& q = *selectQuery;
        q.addBindValue(key);
        if (!q.exec())
            throw FileCacheError("file cache lookup failed: " +
                                 q.lastError().text().toStdString());
        if (!q.next()) {
            q.finish();
            return std::nullopt;
        }
        const QString file = q.value(0).toString();
        const qint64 size = q.value(1).toLongLong();
        q.finish();
        if (file != FileCache::fileNameFor(url)) {
            removeEntry(key);
            return std::nullopt;
        }
        const QString path = dir + QLatin1Char('/') + file;
        const QFileInfo info(path);
        if (!info.isFile() || info.size() != size) {
            removeEntry(key);
            QFile::remove(path);
            return std::nullopt;
        }
        QSqlQuery& t = *touchQuery;
        t.addBindValue(nextStamp());
        t.addBindValue(key);
        t.exec();
        t.finish();
        return path;
    }

    // Moves a complete download into place and enters it in the index.
    std::optional<QString> commit(const QUrl& url, const QString& tempPath, qint64 size,
                                  QString* reason) {
        if (!usable) {
            *reason = QStringLiteral("the cache is not available");
            return std::nullopt;
        }
        const QString path = dir + QLatin1Char('/') + FileCache::fileNameFor(url);
        *reason = placeFile(tempPath, path, dir, options.syncToDisk);
        if (!reason->isEmpty()) return std::nullopt;
        return enter(url, path, size, reason);
    }

    // Enters a file already in place (durable) in the index. The index is the truth: a crash
    // before this leaves a file that no lookup returns and the next open removes.
    std::optional<QString> enter(const QUrl& url, const QString& path, qint64 size, QString* reason) {
        if (!usable) {
            *reason = QStringLiteral("the cache index is not available");
            QFile::remove(path);
            return std::nullopt;
        }
        const QString key = keyFor(url);
        QSqlDatabase d = db();
        QSqlQuery q(d);
        q.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO entries (url, file, size, last_used) VALUES (?, ?, ?, ?)"));
        q.addBindValue(key);
        q.addBindValue(FileCache::fileNameFor(url));
        q.addBindValue(size);
        q.addBindValue(nextStamp());
        if (!q.exec()) {
            *reason = q.lastError().text();
            QFile::remove(path);
            return std::nullopt;
        }
        evict(key);
        return path;
    }

    qint64 totalSize() {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT COALESCE(SUM(size), 0) FROM entries")) || !q.next())
            return 0;
        return q.value(0).toLongLong();
    }

    // Least recently used entries go until the cache fits its limit; `keep` (the entry
    // just added) stays.
    void evict(const QString& keep) {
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
            d.transaction();
            for (const auto& v : victims) removeEntry(v.first);
            if (!d.commit()) {
                d.rollback();
                return;
            }
            // Index first, files second: a crash in between leaves only orphans for sweep().
            for (const auto& v : victims)
                if (storedNamePattern().match(v.second).hasMatch())
                    QFile::remove(dir + QLatin1Char('/') + v.second);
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
    job->done = true;
    job->path = path;
    // A cache being destroyed reports nothing more; its waiters still hear the end.
    if (open && owner) {
        if (path)
            emit owner->downloaded(url, *path);
        else
            emit owner->downloadFailed(url, reason);
    }
    emit job->finished();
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

    auto file = std::make_unique<QTemporaryFile>(dir + QLatin1Char('/') +
                                                 FileCache::temporaryPrefix() +
                                                 QStringLiteral("XXXXXX"));
    if (!file->open()) {
        finishJob(weak, owner, job, url, std::nullopt,
                  QStringLiteral("cannot create a file in the cache: ") + file->errorString());
        co_return;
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
    if (auto state = weak.lock()) state->replies.push_back(reply);

    auto failure = std::make_shared<QString>();
    auto written = std::make_shared<qint64>(0);
    QTemporaryFile* sink = file.get();
    const auto drain = [reply, sink, failure, written, limit]() {
        if (!reply || !failure->isEmpty()) return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty()) return;
        if (*written + chunk.size() > limit) {
            *failure = QStringLiteral("larger than the cache size limit");
        } else if (sink->write(chunk) != chunk.size()) {
            *failure = QStringLiteral("cannot write to the cache: ") + sink->errorString();
        } else {
            *written += chunk.size();
        }
        if (!failure->isEmpty()) reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, sink, [reply, failure, limit] {
        if (!reply) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit && failure->isEmpty()) {
            *failure = QStringLiteral("larger than the cache size limit");
            reply->abort();
        }
    });
    QObject::connect(reply, &QIODevice::readyRead, sink, drain);

    co_await reply.data();

    if (!reply) {
        finishJob(weak, owner, job, url, std::nullopt, QStringLiteral("download cancelled"));
        co_return;
    }
    drain();
    QObject::disconnect(reply, nullptr, sink, nullptr);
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
    bool sync = true;
    if (auto st = weak.lock()) sync = st->options.syncToDisk;
    else if (reason.isEmpty()) reason = QStringLiteral("cache closed");
    if (reason.isEmpty() && !file->flush())
        reason = QStringLiteral("cannot write to the cache: ") + file->errorString();
    if (!reason.isEmpty()) {
        finishJob(weak, owner, job, url, std::nullopt, reason);
        co_return;  // the temporary file removes itself
    }
    file->close();
    file->setAutoRemove(false);
    const QString tempPath = file->fileName();
    file.reset();
    // The fsyncs and the rename on the thread pool: the screen goes on meanwhile.
    const QString path = dir + QLatin1Char('/') + FileCache::fileNameFor(url);
    std::function<QString()> place = [tempPath, path, dir, sync] { return placeFile(tempPath, path, dir, sync); };
    auto placing = offThread(std::move(place));
    const QString placed = co_await placing;
    if (!placed.isEmpty()) {
        QFile::remove(tempPath);
        finishJob(weak, owner, job, url, std::nullopt, placed);
        co_return;
    }
    std::optional<QString> entered;
    if (auto state = weak.lock()) {
        entered = state->enter(url, path, received, &reason);
    } else {
        QFile::remove(path);  // nobody will look it up
        reason = QStringLiteral("cache closed");
    }
    finishJob(weak, owner, job, url, entered, reason);
}

}  // namespace

FileCache::FileCache(const QString& directory, FileCacheOptions options, QObject* parent)
    : QObject(parent), state_(std::make_shared<detail::FileCacheState>()) {
    state_->dir = QDir(directory).absolutePath();
    state_->options = options;
    state_->connectionName = nextConnectionName();
    state_->open();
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
    if (!job->done) co_await qCoro(job.get(), &DownloadJob::finished);
    // QCoro 0.8 moves from an lvalue given to co_return: return a copy, or the next waiter
    // of the same job would find the path emptied.
    std::optional<QString> path = job->path;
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
    QTemporaryFile file(state_->dir + QLatin1Char('/') + temporaryPrefix() +
                        QStringLiteral("XXXXXX"));
    if (!file.open() || file.write(data) != data.size() || !file.flush() ||
        (state_->options.syncToDisk && ::fsync(file.handle()) != 0))
        return std::nullopt;
    file.close();
    QString reason;
    auto path = state_->commit(url, file.fileName(), data.size(), &reason);
    if (path) file.setAutoRemove(false);
    return path;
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

}  // namespace kivo::platform

#include "file_cache.moc"

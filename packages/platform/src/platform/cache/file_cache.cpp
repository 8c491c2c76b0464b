#include "platform/cache/file_cache.h"

// The coordinator: the index (cache_index.h), the folder's lock (folder_lock.h), the
// temporary files and their move into place (temporary_file.h) and the HTTP side of a
// download (media_download.h) each live apart; what runs in which order, under which lock,
// is decided here.
#include "platform/cache/cache_index.h"
#include "platform/cache/folder_lock.h"
#include "platform/cache/media_download.h"
#include "platform/cache/temporary_file.h"

#include "platform/channel/completion.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <QCoro/QCoroNetworkReply>

#include <map>
#include <vector>

namespace kivo::platform {

namespace {

// Rows looked at per round of eviction.
constexpr int kEvictionBatch = 32;

bool isDownloadable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString keyFor(const QUrl& url) { return QString::fromUtf8(url.toEncoded()); }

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
    FileCacheState(const QString& directory, FileCacheOptions opts)
        : dir(QDir(directory).absolutePath()),
          options(std::move(opts)),
          index(dir),
          sync{options.syncToDisk, options.sync} {}
    ~FileCacheState() {
        abortDownloads();
        index.close();
    }

    QString dir;
    FileCacheOptions options;
    CacheIndex index;
    FolderLockFile lockFile;
    DiskSync sync;
    bool usable = false;
    std::map<QString, std::shared_ptr<DownloadJob>> jobs;
    std::vector<QPointer<QNetworkReply>> replies;

    // Running downloads resume, find their reply aborted and end their waiters.
    void abortDownloads() {
        const auto running = replies;
        for (const auto& reply : running)
            if (reply) reply->abort();
    }

    QString pathOf(const QString& file) const { return dir + QLatin1Char('/') + file; }

    // The folder lock: held around every change of the visible files.
    FolderLock folderLock() const { return FolderLock(lockFile, options.busyTimeout); }

    void open() {
        if (!QDir().mkpath(dir)) return;
        if (!lockFile.open(dir + QLatin1Char('/') + FileCache::lockFileName())) {
            qWarning("file cache: cannot create the lock file in %s: %s", qPrintable(dir),
                     qPrintable(errnoText()));
            sweepTemporaryFiles(dir);
            return;
        }
        // Under the folder lock: processes opening a new folder at once race to switch its
        // journal, and SQLite answers the loser "locked" at once instead of waiting.
        OpenResult result = OpenResult::unavailable;
        if (FolderLock lock = folderLock()) {
            result = index.open(options.busyTimeout);
            if (result == OpenResult::corrupt) {
                // A damaged index is worth less than a working module: start over empty.
                qWarning("file cache: the index in %s is corrupt, recreating it",
                         qPrintable(dir));
                index.close();
                index.removeFiles();
                result = index.open(options.busyTimeout);
            }
        }
        usable = result == OpenResult::ok;
        if (!usable) {
            // A full disk, an I/O error or someone else's lock: the files and the index stay
            // for a later start; this one streams.
            qWarning("file cache: the index in %s is not available; videos stream instead",
                     qPrintable(dir));
            index.close();
        }
        sweepTemporaryFiles(dir);
        if (usable) sweepUnindexedFiles();
    }

    // Files the index does not know: under the folder lock no commit is half done, so these
    // are what a crash between a rename and its index row left, or what a lost index knew.
    void sweepUnindexedFiles() {
        FolderLock lock = folderLock();
        if (!lock) return;
        const auto known = index.fileNames();
        if (!known) return;
        const QDir d(dir);
        const auto names = d.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names)
            if (isStoredName(name) && !known->count(name)) QFile::remove(d.filePath(name));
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
        auto entry = index.find(key);
        if (!entry) return std::nullopt;
        if (!intact(*entry)) {
            // Gone or changed behind the index, or being replaced by another process right
            // now: look again under the lock, and drop the entry only if it is still broken.
            FolderLock lock = folderLock();
            if (!lock) return std::nullopt;
            entry = index.find(key);
            if (!entry) return std::nullopt;
            if (!intact(*entry)) {
                index.remove(key);
                if (entry->first == expected) QFile::remove(pathOf(entry->first));
                return std::nullopt;
            }
        }
        index.touch(key);
        return pathOf(expected);
    }

    // The entry of `url` and its file go, under the folder lock; true when there was one.
    bool drop(const QUrl& url) {
        if (!usable || !isDownloadable(url)) return false;
        const QString key = keyFor(url);
        FolderLock lock = folderLock();
        if (!lock) return false;
        const auto entry = index.find(key);
        if (!entry) return false;
        if (!index.remove(key)) return false;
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
        FolderLock lock = folderLock();
        if (!lock) {
            *reason = QStringLiteral("the cache folder is locked by another process");
            return std::nullopt;
        }
        if (!temp.moveTo(path, reason)) return std::nullopt;
        bool entered = false;
        if (!syncFolder(dir, sync))
            *reason = QStringLiteral("cannot sync the cache folder");
        else
            entered = index.insert(key, file, size, reason);
        if (!entered) {
            // Still under the lock: nobody saw the file, and an older row for the URL now
            // points at a missing file, which a lookup treats as a miss.
            QFile::remove(path);
            return std::nullopt;
        }
        return path;
    }

    // Least recently used entries go until the cache fits its limit; `keep` (the entry
    // just added) stays. Rows first, files second, both under the folder lock, so that a
    // download of the same URL in another process cannot slip in between.
    void evict(const QString& keep) {
        if (index.totalSize() <= options.sizeLimit) return;
        FolderLock lock = folderLock();
        if (!lock) return;
        qint64 total = index.totalSize();
        while (total > options.sizeLimit) {
            const auto oldest = index.leastRecentlyUsed(keep, kEvictionBatch);
            if (!oldest) return;
            std::vector<IndexEntry> victims;
            for (const auto& entry : *oldest) {
                if (total <= options.sizeLimit) break;
                victims.push_back(entry);
                total -= entry.size;
            }
            if (victims.empty()) return;
            if (!index.removeAll(victims)) return;
            for (const auto& v : victims)
                if (isStoredName(v.file)) QFile::remove(pathOf(v.file));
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

    auto file = std::make_shared<detail::TemporaryFile>();
    {
        QString reason;
        if (!file->create(dir, &reason)) {
            finishJob(weak, owner, job, url, std::nullopt, reason);
            co_return;
        }
    }

    detail::MediaDownload transfer(url, file, limit, timeout);
    QPointer<QNetworkReply> reply = transfer.reply();
    if (auto state = weak.lock()) state->replies.push_back(reply);

    co_await reply.data();

    if (!reply) {
        finishJob(weak, owner, job, url, std::nullopt, QStringLiteral("download cancelled"));
        co_return;
    }
    QString reason = transfer.finish();
    const qint64 received = transfer.received();

    auto state = weak.lock();
    if (reason.isEmpty() && !state) reason = QStringLiteral("cache closed");
    if (reason.isEmpty() && !state->sync(file->fd(), CacheSync::file, file->path()))
        reason = QStringLiteral("cannot write to the cache: ") + detail::errnoText();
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
    : QObject(parent),
      state_(std::make_shared<detail::FileCacheState>(directory, std::move(options))) {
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
    detail::TemporaryFile file;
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

qint64 FileCache::entryCount() const { return state_->usable ? state_->index.count() : 0; }

qint64 FileCache::totalSize() const { return state_->usable ? state_->index.totalSize() : 0; }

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

QString FileCache::lockFileName() { return detail::CacheIndex::fileName() + QStringLiteral(".lock"); }

}  // namespace kivo::platform

#pragma once
// A persistent on-disk cache of downloaded files keyed by URL (videos and pictures).
//
// The index is an SQLite database (WAL) in the cache directory; the files sit next to it,
// named by the SHA-256 of their URL. A download streams into a temporary ".part-" file that
// its writer holds locked; once whole it is synced, renamed into place, the folder synced,
// and only then entered in the index. So an indexed file is always complete, and a download
// that fails, is cut off or dies with its process leaves nothing a lookup would return.
//
// Only media is committed: a body served as text, HTML, JSON or XML, or whose first bytes
// are no known media container (media_signature.h), is a failed download, so a captive
// portal's page never takes a video's place. A cached file that the player then cannot
// open is dropped by its user (drop()), and the next use downloads it again. A file in the
// folder that is a symbolic link is never handed out.
//
// Several processes may use one folder at once. Every change of the folder's visible files
// (commit, eviction, dropping a broken entry, the sweep of leftovers) holds the folder's lock
// file (index.sqlite.lock), so under that lock a visible file without an index row is a
// leftover of a crash. The sweep at opening removes such files and the temporary files whose
// writer is gone (their lock is free), never a file another live process is writing.
//
// Only a corrupt index ("not a database", "corrupt") is rebuilt. A full disk, an I/O error
// or an index locked by someone else leaves the index and every file alone: the cache is
// then unusable for this object and every use streams from the network.
//
// Everything runs on the thread that created the cache (the GUI thread). Downloads still
// running when the application is about to quit are aborted, so no waiting frame outlives it.

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kivo::platform {

// Default size limit of the cache: least recently used files go first beyond it.
inline constexpr qint64 kDefaultFileCacheSizeLimit = qint64(1) << 30;  // 1 GiB

// What a sync call flushes: a downloaded file before its rename, or the cache folder after it.
enum class CacheSync { file, folder };
// Flushes `fd` to the disk; true on success. The default is fsync(2).
using CacheSyncFunction = std::function<bool(int fd, CacheSync what, const QString& path)>;

struct FileCacheOptions {
    qint64 sizeLimit = kDefaultFileCacheSizeLimit;
    // A download that receives nothing for this long is abandoned (and retried on next use).
    std::chrono::milliseconds transferTimeout = std::chrono::seconds(30);
    // fsync every file and the directory before a file enters the index. Only a benchmark
    // that fills thousands of entries turns this off.
    bool syncToDisk = true;
    // Replaces fsync (tests record the order of the calls).
    CacheSyncFunction sync{};
    // How long the index and the folder's lock are waited for when another process holds them.
    std::chrono::milliseconds busyTimeout = std::chrono::seconds(5);
};

// Raised by lookup() when the index cannot be read.
class FileCacheError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
struct FileCacheState;
}

class FileCache : public QObject {
    Q_OBJECT
public:
    // Opens (or creates) the cache in `directory`. Never fails: a corrupt index is recreated
    // empty; an index that cannot be opened for any other reason (full disk, I/O error,
    // locked) is left as it is, and the cache works as an always-empty one (isUsable() is
    // false) and every use streams from the network.
    explicit FileCache(const QString& directory, FileCacheOptions options = {},
                       QObject* parent = nullptr);
    ~FileCache() override;
    FileCache(const FileCache&) = delete;
    FileCache& operator=(const FileCache&) = delete;

    // QStandardPaths::CacheLocation + "/media".
    static QString defaultDirectory();

    QString directory() const;
    qint64 sizeLimit() const;
    bool isUsable() const;

    // The local path of the cached file for `url`, or nothing. A listed file that is
    // missing or of the wrong size on disk is a miss and its entry is dropped. A hit marks
    // the entry as used (for eviction). Throws FileCacheError when the index fails.
    std::optional<QString> lookupNow(const QUrl& url);
    // The same, as a task for asynchronous holders.
    QCoro::Task<std::optional<QString>> lookup(QUrl url);

    // Starts downloading `url` into the cache in the background unless a download of it is
    // already running; returns at once.
    void prefetch(const QUrl& url);
    // Downloads `url` into the cache (or joins the download that is already running) and
    // gives the local path, or nothing when the download failed. Only http and https URLs
    // are downloaded. Requests carry no credentials, cookies or headers of other clients.
    QCoro::Task<std::optional<QString>> download(QUrl url);
    bool isDownloading(const QUrl& url) const;

    // Puts bytes obtained elsewhere into the cache under `url` (same atomic path as a
    // download). Gives the local path, or nothing when the URL is not http(s), the data is
    // empty or larger than the limit, or the disk refuses it.
    std::optional<QString> store(const QUrl& url, const QByteArray& data);

    // Forgets the cached file of `url` (its entry and the file), so that the next use
    // downloads it again: for a file that turned out unplayable. True when one was dropped.
    // A download of it that is running is left to finish.
    bool drop(const QUrl& url);

    // Number of entries and their total size, from the index.
    qint64 entryCount() const;
    qint64 totalSize() const;

    // The file name (no directory) that `url` is stored under: the SHA-256 hex digest of
    // the encoded URL, plus the URL's extension when it is 1-5 letters or digits.
    static QString fileNameFor(const QUrl& url);
    // Name prefix of the in-progress download files; a cache that opens removes those whose
    // writer is gone.
    static QString temporaryPrefix();
    // The folder's lock file (next to the index).
    static QString lockFileName();

signals:
    void downloaded(const QUrl& url, const QString& path);
    void downloadFailed(const QUrl& url, const QString& reason);

private:
    std::shared_ptr<detail::FileCacheState> state_;
};

}  // namespace kivo::platform

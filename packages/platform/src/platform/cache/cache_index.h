#pragma once
// The file cache's index (internal to the file cache): one SQLite row per cached file, with its
// file name, size and last-used stamp, in WAL mode on a connection of its own. Qt SQL stays in
// cache_index.cpp.

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kivo::platform::detail {

// Why an index could not be opened: only real corruption is worth throwing the index away.
enum class OpenResult { ok, corrupt, unavailable };

struct IndexEntry {
    QString url;
    QString file;
    qint64 size = 0;
};

class CacheIndex {
public:
    // The index of the cache in `dir` (not opened yet); every object has its own connection.
    explicit CacheIndex(QString dir);
    ~CacheIndex();
    CacheIndex(const CacheIndex&) = delete;
    CacheIndex& operator=(const CacheIndex&) = delete;

    // The index's file name in the cache folder.
    static QString fileName();

    // Opens (or creates) the index; another process holding it is waited for `busyTimeout`.
    OpenResult open(std::chrono::milliseconds busyTimeout);
    void close();
    // Removes the index file and its journals; the index must be closed, the folder locked.
    void removeFiles() const;

    // The file name and size stored for `key`, or nothing. Throws FileCacheError when the
    // index cannot be read.
    std::optional<std::pair<QString, qint64>> find(const QString& key);
    // Marks `key` as just used; a lost stamp only makes eviction less exact.
    void touch(const QString& key);
    // Enters (or replaces) the row of `key` in a transaction; the reason when it fails.
    bool insert(const QString& key, const QString& file, qint64 size, QString* reason);
    bool remove(const QString& key);
    // Removes every row of `entries` in one transaction; false when it was not committed.
    bool removeAll(const std::vector<IndexEntry>& entries);

    // Every file name the index knows; nothing when it cannot be read.
    std::optional<std::set<QString>> fileNames();
    // Up to `limit` rows other than `except`, least recently used first.
    std::optional<std::vector<IndexEntry>> leastRecentlyUsed(const QString& except, int limit);
    // Number of rows and their total size (0 when the index cannot be read).
    qint64 count();
    qint64 totalSize();

private:
    struct Statements;
    qint64 nextStamp();

    QString dir_;
    QString connectionName_;
    qint64 clock_ = 0;  // last-used stamps only ever grow, so LRU order is exact
    std::unique_ptr<Statements> statements_;
};

}  // namespace kivo::platform::detail

#pragma once
// The cache folder's files (internal to the file cache): a download's temporary file under its
// writer's lock, its move into place, the syncs before a file enters the index, and the sweep
// of dead writers' leftovers.

#include "platform/cache/file_cache.h"

#include <QByteArray>
#include <QString>

namespace kivo::platform::detail {

QByteArray native(const QString& path);
QString errnoText();

// Whether `name` has the form of a stored file (fileNameFor), so that it is the cache's own.
bool isStoredName(const QString& name);

// Flushes a file or the folder to the disk, unless syncing is off: fsync, or the options' own.
struct DiskSync {
    bool enabled = true;
    CacheSyncFunction custom;
    bool operator()(int fd, CacheSync what, const QString& path) const;
};

// A download's temporary file: a fresh ".part-" name, held under an exclusive flock for as
// long as it is open, so that a sweep in any process can tell it from a dead writer's.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    bool create(const QString& dir, QString* reason);
    bool write(const char* data, qint64 size);
    // Renames the file to `path`; the lock stays until destruction.
    bool moveTo(const QString& path, QString* reason);

    int fd() const { return fd_; }
    const QString& path() const { return path_; }

private:
    int fd_ = -1;
    QString path_;
};

// Syncs the folder itself, so that a rename into it is on the disk.
bool syncFolder(const QString& dir, const DiskSync& sync);

// Removes the temporary files whose writer is gone: their lock is free. A live writer, in
// this process or another, holds its lock until it has renamed or removed its file.
void sweepTemporaryFiles(const QString& dir);

}  // namespace kivo::platform::detail

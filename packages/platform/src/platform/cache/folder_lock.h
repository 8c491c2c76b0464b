#pragma once
// The cache folder's lock (internal to the file cache): an flock on a lock file next to the
// index, held by whichever process changes the folder's visible files.

#include <QString>

#include <chrono>

namespace kivo::platform::detail {

class FolderLockFile {
public:
    FolderLockFile() = default;
    ~FolderLockFile();
    FolderLockFile(const FolderLockFile&) = delete;
    FolderLockFile& operator=(const FolderLockFile&) = delete;

    // Opens (or creates) the lock file at `path`; false, with errno set, when it cannot.
    bool open(const QString& path);
    bool isOpen() const { return fd_ >= 0; }

    // Takes the lock, trying until `timeout` has passed.
    bool lock(std::chrono::milliseconds timeout) const;
    void unlock() const;

private:
    int fd_ = -1;
};

// Holds the folder's lock for its scope; false when it could not be had in time (or the lock
// file is not open).
class FolderLock {
public:
    FolderLock(const FolderLockFile& file, std::chrono::milliseconds timeout)
        : held_(file.isOpen() && file.lock(timeout) ? &file : nullptr) {}
    ~FolderLock() {
        if (held_) held_->unlock();
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    explicit operator bool() const { return held_ != nullptr; }

private:
    const FolderLockFile* held_;
};

}  // namespace kivo::platform::detail

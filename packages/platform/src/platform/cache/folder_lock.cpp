/*
 * Opens a lock file and takes an exclusive flock on it by polling, so that waiting for another
 * process can end at a deadline.
 */
#include "platform/cache/folder_lock.h"

#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kivo::platform::detail {

FolderLockFile::~FolderLockFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool FolderLockFile::open(const QString& path) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

bool FolderLockFile::lock(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The pauses run 1, 2, 4, 8, 16, then 20 ms. The deadline is checked after a try, so a zero
    // timeout still tries once.
    for (int pause = 1;; pause = std::min(pause * 2, 20)) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QThread::msleep(static_cast<unsigned long>(pause));
    }
}

void FolderLockFile::unlock() const { ::flock(fd_, LOCK_UN); }

}  // namespace kivo::platform::detail

/*
 * Carries a download from a locked temporary file to its final name and clears away what dead
 * writers left. A writer creates the file, fills it and renames it into place; if it is destroyed
 * before the rename, the file is removed. The flock on the open descriptor is what tells a live
 * writer's file from a leftover, both here and in the sweep.
 */
#include "platform/cache/temporary_file.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kivo::platform::detail {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Reads errno, so it has to be called before any other call can change it.
QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool isStoredName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{64}(\\.[A-Za-z0-9]{1,5})?$"));
    return re.match(name).hasMatch();
}

bool DiskSync::operator()(int fd, CacheSync what, const QString& path) const {
    // Syncing that is switched off counts as success, and this is tested before the custom
    // function, which is then not called.
    if (!enabled) return true;
    if (custom) return custom(fd, what, path);
    while (::fsync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
}

TemporaryFile::~TemporaryFile() {
    if (fd_ < 0) return;
    // The name goes while the lock is still held. After a successful moveTo the path is empty, so
    // only the descriptor is closed and the moved file stays.
    if (!path_.isEmpty()) ::unlink(native(path_).constData());
    ::close(fd_);
}

bool TemporaryFile::create(const QString& dir, QString* reason) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        QString name = FileCache::temporaryPrefix();
        for (int i = 0; i < 12; ++i)
            name += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)]);
        const QString path = dir + QLatin1Char('/') + name;
        // O_EXCL makes a name that already exists fail with EEXIST, so another writer's file is
        // never opened or truncated; the loop then draws a new name.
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
        // Set only on success, so after a failed create the destructor has nothing to close or
        // remove.
        fd_ = fd;
        path_ = path;
        return true;
    }
    *reason = QStringLiteral("cannot create a file in the cache");
    return false;
}

bool TemporaryFile::write(const char* data, qint64 size) {
    while (size > 0) {
        // A write may take only part of the data: if 4 of 10 bytes go out, the next round sends
        // the other 6.
        const ssize_t n = ::write(fd_, data, std::size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

bool TemporaryFile::moveTo(const QString& path, QString* reason) {
    // A rename replaces an existing file at the target. On failure the path is kept, so the
    // destructor still removes the temporary file.
    if (::rename(native(path_).constData(), native(path).constData()) != 0) {
        *reason = QStringLiteral("cannot move the download into place: ") + errnoText();
        return false;
    }
    // The name is no longer ours to remove.
    path_.clear();
    return true;
}

bool syncFolder(const QString& dir, const DiskSync& sync) {
    // The folder is opened even when syncing is off, so a folder that cannot be opened gives false
    // either way.
    const int dirFd = ::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dirFd >= 0 && sync(dirFd, CacheSync::folder, dir);
    if (dirFd >= 0) ::close(dirFd);
    return synced;
}

void sweepTemporaryFiles(const QString& dir) {
    const QDir d(dir);
    const auto names = d.entryList({FileCache::temporaryPrefix() + QLatin1Char('*')},
                                   QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QByteArray path = native(d.filePath(name));
        // O_NOFOLLOW makes the open fail on a symbolic link, which is then skipped.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat held {}, named {};
        // Between the open and the lock the writer may have renamed or removed its file. Matching
        // inode and device shows that the name still belongs to the locked file before it is
        // unlinked.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::lstat(path.constData(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            ::unlink(path.constData());
        ::close(fd);
    }
}

}  // namespace kivo::platform::detail

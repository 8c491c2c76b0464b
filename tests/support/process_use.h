#pragma once
// What this process holds, from /proc: resident memory, threads, open files; and the video
// players' threads still running (each controller names its own). For the soak tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace kivo::test {

struct ProcessUse {
    long residentKb = 0;
    int threads = 0;
    int files = 0;
};

inline ProcessUse processUse() {
    ProcessUse u;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) u.residentKb = line.mid(6).trimmed().split(' ').value(0).toLong();
            if (line.startsWith("Threads:")) u.threads = line.mid(8).trimmed().toInt();
        }
    u.files = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    return u;
}

inline int playerThreads() {
    int n = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("kivo-video-play")) ++n;
    }
    return n;
}

// Resident memory a soak may gain: the address sanitizer keeps up to 256 MB of freed memory
// in its quarantine.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long kSoakResidentMarginKb = 320 * 1024;
#else
inline constexpr long kSoakResidentMarginKb = 24 * 1024;
#endif

}  // namespace kivo::test

/*
 * Keeps the file cache's entries in an SQLite table and answers lookups, eviction and totals from
 * it. open() has to succeed before find() or touch() runs, since both use statements it prepares
 * last; the other queries fetch the connection by its name each time. open() also seeds a stamp
 * counter from the table, and touch() and insert() advance it, which gives eviction its order.
 * Failures while opening are sorted into corrupt and unavailable, and FileCacheState deletes and
 * recreates the index only for the first.
 */
#include "platform/cache/cache_index.h"

#include "platform/cache/file_cache.h"

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>

namespace kivo::platform::detail {

namespace {

QString nextConnectionName() {
    // Qt replaces an existing connection when a name is added twice, so names must differ across
    // all objects and threads of the process.
    static std::atomic<int> counter{0};
    return QStringLiteral("kivo-file-cache-%1").arg(counter.fetch_add(1));
}

bool isCorruption(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok) return false;
    // Extended SQLite codes keep the primary code in the low byte: 267 is 0x10B, and 0x10B & 0xFF
    // gives 11, so it counts as corrupt too.
    const int primary = code & 0xFF;
    return primary == 11 /* SQLITE_CORRUPT */ || primary == 26 /* SQLITE_NOTADB */;
}

}  // namespace

// The statements every lookup runs, prepared once.
struct CacheIndex::Statements {
    explicit Statements(const QSqlDatabase& d) : select(d), touch(d) {}
    QSqlQuery select;
    QSqlQuery touch;
};

CacheIndex::CacheIndex(QString dir) : dir_(std::move(dir)), connectionName_(nextConnectionName()) {}

CacheIndex::~CacheIndex() { close(); }

QString CacheIndex::fileName() { return QStringLiteral("index.sqlite"); }

namespace {

QSqlDatabase database(const QString& connectionName) {
    // The false keeps Qt from opening a closed connection as a side effect of fetching its handle.
    return QSqlDatabase::database(connectionName, false);
}

QString indexPath(const QString& dir) { return dir + QLatin1Char('/') + CacheIndex::fileName(); }

// Runs one statement; on failure records whether the index looked corrupt.
bool exec(QSqlQuery& q, const QString& sql, const QString& dir, OpenResult* result) {
    if (q.exec(sql)) return true;
    *result = isCorruption(q.lastError()) ? OpenResult::corrupt : OpenResult::unavailable;
    qWarning("file cache: %s failed in %s: %s", qPrintable(sql), qPrintable(dir),
             qPrintable(q.lastError().text()));
    return false;
}

}  // namespace

OpenResult CacheIndex::open(std::chrono::milliseconds busyTimeout) {
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    d.setDatabaseName(indexPath(dir_));
    // Qt reads the connect options while opening, so the timeout must be set before d.open().
    d.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qint64(busyTimeout.count())));
    if (!d.open()) {
        qWarning("file cache: cannot open the index in %s: %s", qPrintable(dir_),
                 qPrintable(d.lastError().text()));
        return isCorruption(d.lastError()) ? OpenResult::corrupt : OpenResult::unavailable;
    }
    OpenResult result = OpenResult::ok;
    QSqlQuery q(d);
    if (!exec(q, QStringLiteral("PRAGMA journal_mode=WAL"), dir_, &result)) return result;
    // SQLite reports the mode now in force instead of failing, so a refused switch to WAL shows
    // only in the returned row.
    if (!q.next() || q.value(0).toString().toLower() != QLatin1String("wal"))
        return OpenResult::unavailable;
    q.finish();
    // The chain stops at the first failure, with result already set by exec(). quick_check comes
    // last because its row is read just below.
    if (!exec(q, QStringLiteral("PRAGMA synchronous=NORMAL"), dir_, &result) ||
        !exec(q, QStringLiteral("CREATE TABLE IF NOT EXISTS entries ("
                                " url TEXT PRIMARY KEY NOT NULL,"
                                " file TEXT NOT NULL,"
                                " size INTEGER NOT NULL,"
                                " last_used INTEGER NOT NULL)"),
              dir_, &result) ||
        !exec(q, QStringLiteral("CREATE INDEX IF NOT EXISTS entries_last_used ON entries(last_used)"),
              dir_, &result) ||
        !exec(q, QStringLiteral("PRAGMA quick_check"), dir_, &result))
        return result;
    if (!q.next()) return OpenResult::unavailable;
    if (q.value(0).toString() != QLatin1String("ok")) return OpenResult::corrupt;
    q.finish();
    if (!exec(q, QStringLiteral("SELECT COALESCE(MAX(last_used), 0) FROM entries"), dir_, &result))
        return result;
    if (!q.next()) return OpenResult::unavailable;
    // Starting from the highest stored stamp keeps new stamps above those of earlier runs, even if
    // the system clock was set back. An empty table gives 0.
    clock_ = q.value(0).toLongLong();
    q.finish();
    statements_ = std::make_unique<Statements>(d);
    if (!statements_->select.prepare(QStringLiteral("SELECT file, size FROM entries WHERE url = ?")) ||
        !statements_->touch.prepare(QStringLiteral("UPDATE entries SET last_used = ? WHERE url = ?")))
        return OpenResult::unavailable;
    return OpenResult::ok;
}

void CacheIndex::close() {
    // Order matters: queries and handles must be gone before removeDatabase(), or Qt warns that
    // the connection is still in use. The inner scope below ends the local handle for the same
    // reason. A second call finds no connection and does nothing.
    statements_.reset();
    if (QSqlDatabase::contains(connectionName_)) {
        {
            QSqlDatabase d = database(connectionName_);
            if (d.isOpen()) d.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

void CacheIndex::removeFiles() const {
    // The empty suffix is the database file itself. Files that don't exist are simply passed over.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(indexPath(dir_) + QLatin1String(suffix));
}

qint64 CacheIndex::nextStamp() {
    // With clock_ at 1000, a system time of 990 gives 1001 and one of 5000 gives 5000, so two uses
    // in the same millisecond still get different stamps.
    clock_ = std::max(QDateTime::currentMSecsSinceEpoch(), clock_ + 1);
    return clock_;
}

std::optional<std::pair<QString, qint64>> CacheIndex::find(const QString& key) {
    QSqlQuery& q = statements_->select;
    q.addBindValue(key);
    if (!q.exec())
        throw FileCacheError("file cache lookup failed: " + q.lastError().text().toStdString());
    if (!q.next()) {
        q.finish();
        return std::nullopt;
    }
    std::pair<QString, qint64> entry{q.value(0).toString(), q.value(1).toLongLong()};
    // Resets the statement once the values are copied out, so that no read stays open on the
    // connection between lookups.
    q.finish();
    return entry;
}

void CacheIndex::touch(const QString& key) {
    QSqlQuery& t = statements_->touch;
    // Values bind by position: the stamp comes first because SET precedes WHERE in the statement.
    t.addBindValue(nextStamp());
    t.addBindValue(key);
    t.exec();
    t.finish();
}

bool CacheIndex::insert(const QString& key, const QString& file, qint64 size, QString* reason) {
    QSqlDatabase d = database(connectionName_);
    if (!d.transaction()) {
        *reason = d.lastError().text();
        return false;
    }
    QSqlQuery q(d);
    // url is the primary key, so storing a URL again replaces its file, size and stamp instead of
    // adding a second row.
    q.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO entries (url, file, size, last_used) VALUES (?, ?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(file);
    q.addBindValue(size);
    q.addBindValue(nextStamp());
    if (!q.exec()) {
        *reason = q.lastError().text();
        d.rollback();
        return false;
    }
    if (!d.commit()) {
        *reason = d.lastError().text();
        // A commit that fails because the database is busy leaves the transaction open; rolling
        // back lets the next one begin.
        d.rollback();
        return false;
    }
    return true;
}

bool CacheIndex::remove(const QString& key) {
    QSqlQuery q(database(connectionName_));
    q.prepare(QStringLiteral("DELETE FROM entries WHERE url = ?"));
    q.addBindValue(key);
    // True means the statement ran; deleting a key that has no row succeeds as well.
    return q.exec();
}

bool CacheIndex::removeAll(const std::vector<IndexEntry>& entries) {
    QSqlDatabase d = database(connectionName_);
    if (!d.transaction()) return false;
    // remove() fetches the same named connection, so its deletes belong to the transaction begun
    // above.
    for (const auto& entry : entries) remove(entry.url);
    if (!d.commit()) {
        d.rollback();
        return false;
    }
    return true;
}

std::optional<std::set<QString>> CacheIndex::fileNames() {
    std::set<QString> known;
    QSqlQuery q(database(connectionName_));
    // A failed read must stay distinct from an empty set: sweepUnindexedFiles() deletes stored
    // files missing from the set, so an empty one would cost the whole cache.
    if (!q.exec(QStringLiteral("SELECT file FROM entries"))) return std::nullopt;
    while (q.next()) known.insert(q.value(0).toString());
    return known;
}

std::optional<std::vector<IndexEntry>> CacheIndex::leastRecentlyUsed(const QString& except,
                                                                     int limit) {
    QSqlQuery q(database(connectionName_));
    // When `except` is the only row, the list is empty and evict() stops, even if that entry alone
    // exceeds the limit.
    q.prepare(QStringLiteral("SELECT url, file, size FROM entries WHERE url != ? "
                             "ORDER BY last_used ASC LIMIT ?"));
    q.addBindValue(except);
    q.addBindValue(limit);
    if (!q.exec()) return std::nullopt;
    std::vector<IndexEntry> entries;
    while (q.next())
        entries.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()});
    return entries;
}

qint64 CacheIndex::count() {
    QSqlQuery q(database(connectionName_));
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM entries")) || !q.next()) return 0;
    return q.value(0).toLongLong();
}

qint64 CacheIndex::totalSize() {
    QSqlQuery q(database(connectionName_));
    // SUM over no rows is NULL, hence the COALESCE. The sizes are those given to insert(), not
    // measured on disk.
    if (!q.exec(QStringLiteral("SELECT COALESCE(SUM(size), 0) FROM entries")) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

}  // namespace kivo::platform::detail

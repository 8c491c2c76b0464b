/*
 * Keeps the demo data in one SQLite database: a catalogue of JSON sections, users, their answers,
 * events and workouts. Opening creates missing tables; loadOrSeed then fills an empty catalogue
 * from a sample document and hands the whole catalogue back as JSON. The other operations read or
 * write rows over the same connection, holding mutex_ from start to end. Helpers that take no lock
 * themselves, userNumber and saveValuesLocked, rely on their caller for it. SQL goes through
 * Statement, and writes that must land together are wrapped in Transaction.
 */
#include "demo_backend/store.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace kivo::demo {
namespace {

using nlohmann::json;

// UTC time to the second. The result is 20 characters, so it fits the buffer with its terminator,
// and its fixed width makes text order match time order.
std::string nowIso() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// A prepared statement that finalises itself.
class Statement {
public:
    // When this throws, the destructor does not run, but nothing leaks: SQLite leaves the
    // statement null on a failed prepare.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("sqlite prepare failed: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameter numbers start at 1. SQLITE_TRANSIENT makes SQLite copy the text at once, so
    // temporaries such as nowIso() may be passed.
    Statement& bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, const std::optional<std::string>& v) {
        if (v) return bind(i, *v);
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    Statement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& bindNull(int i) {
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    // True while there is a row.
    bool step() {
        // Anything but a row or a normal end throws, including a constraint failure or a lock
        // still held when the busy timeout runs out.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("sqlite step failed: ") + sqlite3_errmsg(db_));
    }
    void run() {
        while (step()) {
        }
    }
    // Columns count from 0, unlike bind parameters. A NULL reads as 0 here, so nullable columns go
    // through text().
    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::optional<std::string> text(int col) const {
        if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return std::nullopt;
        // The text is fetched before its byte count because fetching may convert the value. The
        // buffer belongs to SQLite and lasts only until the next step, hence the copy.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
    }

private:
    // Borrowed: the connection must outlive the statement.
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }
    ~Transaction() {
        // Reached with done_ false when an exception unwinds the scope or when COMMIT itself
        // failed.
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("sqlite commit failed: ") + sqlite3_errmsg(db_));
        }
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

// Each name is both a key in the sample document and a primary key in the catalogue table. A name
// the sample lacks makes seeding throw.
const char* const kCatalogueSections[] = {
    "partner_id",        "body_segments",     "equipment",          "template_attributes",
    "assessment_categories", "assessment_series", "assessments",    "exercises",
    "workout_templates", "relief_flows",      "configuration",
};

// Turns the sample's answers object into rows to save. Keys are assessment ids written as text:
// "7": "yes" gives id 7 with value "yes", while "7": {"left_value": "3", "right_value": "4"} fills
// the two sides and leaves value unset. A key that does not start with a number throws.
std::vector<Answer> sampleAnswers(const json& sample) {
    std::vector<Answer> answers;
    for (const auto& [key, v] : sample.at("sample_user").at("answers").items()) {
        Answer a;
        a.assessmentId = std::stoi(key);
        if (v.is_string()) {
            a.value = v.get<std::string>();
        } else {
            a.leftValue = v.at("left_value").get<std::string>();
            a.rightValue = v.at("right_value").get<std::string>();
        }
        answers.push_back(std::move(a));
    }
    return answers;
}

}  // namespace

Store::Store(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails; the message is read from it
        // before closing. Closing happens here because ~Store does not run when the constructor
        // throws.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open database " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("CREATE TABLE IF NOT EXISTS catalogue (section TEXT PRIMARY KEY, body TEXT NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL UNIQUE)");
    // The UNIQUE pair is what the ON CONFLICT clause in saveValuesLocked matches; without it that
    // statement would not prepare.
    exec("CREATE TABLE IF NOT EXISTS assessment_values (id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " user_id TEXT NOT NULL, assessment_id INTEGER NOT NULL, value TEXT, left_value TEXT,"
         " right_value TEXT, submitted_at TEXT NOT NULL, UNIQUE (user_id, assessment_id))");
    exec("CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL,"
         " name TEXT NOT NULL, ref_type TEXT, ref_id TEXT, properties TEXT, received_at TEXT NOT NULL)");
    exec("CREATE TABLE IF NOT EXISTS workouts (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL,"
         " template_id INTEGER, created_at TEXT NOT NULL)");
}

Store::~Store() { sqlite3_close(db_); }

void Store::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error("sqlite: " + msg);
    }
}

// Sections come from the sample only while the catalogue table is empty. On a database already
// seeded, edits to the sample's sections have no effect.
json Store::loadOrSeed(const json& sample) {
    std::lock_guard lock(mutex_);
    bool empty = true;
    {
        Statement q(db_, "SELECT COUNT(*) FROM catalogue");
        if (q.step()) empty = q.integer(0) == 0;
    }
    if (empty) {
        // Sections and sample answers commit together, so a failure midway does not leave a partly
        // filled catalogue that the next start would take as seeded.
        Transaction tx(db_);
        for (const char* section : kCatalogueSections) {
            Statement ins(db_, "INSERT INTO catalogue (section, body) VALUES (?, ?)");
            ins.bind(1, std::string(section)).bind(2, sample.at(section).dump()).run();
        }
        saveValuesLocked(sample.at("sample_user").at("user_id").get<std::string>(), sampleAnswers(sample));
        tx.commit();
    }
    json catalogue = json::object();
    Statement q(db_, "SELECT section, body FROM catalogue");
    while (q.step()) {
        catalogue[*q.text(0)] = json::parse(*q.text(1));
    }
    // Not stored in the table, so it always reflects the sample passed in.
    catalogue["sample_user"] = sample.at("sample_user");
    return catalogue;
}

// Puts the answers back to the sample's. The users table is kept, so a user's number survives a
// reset. AUTOINCREMENT counters carry on too: if the last event was 3, the next is 4.
void Store::resetUserData(const json& sample) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    exec("DELETE FROM assessment_values");
    exec("DELETE FROM events");
    exec("DELETE FROM workouts");
    saveValuesLocked(sample.at("sample_user").at("user_id").get<std::string>(), sampleAnswers(sample));
    tx.commit();
}

// Returns the user's number, creating the row on first sight. The id is looked up afterwards
// because an ignored insert does not update the last insert rowid. The caller must hold mutex_.
std::int64_t Store::userNumber(const std::string& userId) {
    Statement ins(db_, "INSERT OR IGNORE INTO users (user_id) VALUES (?)");
    ins.bind(1, userId).run();
    Statement q(db_, "SELECT id FROM users WHERE user_id = ?");
    q.bind(1, userId);
    return q.step() ? q.integer(0) : 0;
}

std::vector<StoredValue> Store::values(const std::string& userId) {
    std::lock_guard lock(mutex_);
    // Reading also registers an unknown user, so this call can write.
    const std::int64_t number = userNumber(userId);
    std::vector<StoredValue> out;
    Statement q(db_,
                "SELECT id, assessment_id, value, left_value, right_value FROM assessment_values"
                " WHERE user_id = ? ORDER BY id");
    q.bind(1, userId);
    while (q.step()) {
        StoredValue v;
        v.id = q.integer(0);
        v.userId = userId;
        v.kivoUserId = number;
        v.assessmentId = static_cast<int>(q.integer(1));
        v.value = q.text(2);
        v.leftValue = q.text(3);
        v.rightValue = q.text(4);
        out.push_back(std::move(v));
    }
    return out;
}

// The caller holds mutex_ and an open transaction. A repeated assessment keeps its row id and has
// all three values replaced: saving a plain value over a left/right pair sets both sides to NULL.
// If one list names an assessment twice, the last entry wins.
void Store::saveValuesLocked(const std::string& userId, const std::vector<Answer>& answers) {
    userNumber(userId);
    const std::string now = nowIso();
    for (const Answer& a : answers) {
        Statement ins(db_,
                      "INSERT INTO assessment_values (user_id, assessment_id, value, left_value, right_value,"
                      " submitted_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, assessment_id) DO UPDATE"
                      " SET value = excluded.value, left_value = excluded.left_value,"
                      " right_value = excluded.right_value, submitted_at = excluded.submitted_at");
        ins.bind(1, userId)
            .bind(2, static_cast<std::int64_t>(a.assessmentId))
            .bind(3, a.value)
            .bind(4, a.leftValue)
            .bind(5, a.rightValue)
            .bind(6, now)
            .run();
    }
}

// Saves the whole list or none of it. An empty list still registers the user.
void Store::saveValues(const std::string& userId, const std::vector<Answer>& answers) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    saveValuesLocked(userId, answers);
    tx.commit();
}

std::int64_t Store::addEvent(const json& event) {
    std::lock_guard lock(mutex_);
    // A missing key and an explicit null both become NULL; a value that is not a string throws.
    auto optText = [&](const char* key) -> std::optional<std::string> {
        const auto it = event.find(key);
        if (it == event.end() || it->is_null()) return std::nullopt;
        return it->get<std::string>();
    };
    std::optional<std::string> properties;
    if (const auto it = event.find("properties"); it != event.end() && !it->is_null()) properties = it->dump();
    Statement ins(db_,
                  "INSERT INTO events (user_id, name, ref_type, ref_id, properties, received_at)"
                  " VALUES (?, ?, ?, ?, ?, ?)");
    ins.bind(1, event.at("user_id").get<std::string>())
        .bind(2, event.at("name").get<std::string>())
        .bind(3, optText("ref_type"))
        .bind(4, optText("ref_id"))
        .bind(5, properties)
        .bind(6, nowIso())
        .run();
    // The last rowid belongs to the connection, so it must be read before the lock is released or
    // another thread's insert could replace it.
    return sqlite3_last_insert_rowid(db_);
}

json Store::events() {
    std::lock_guard lock(mutex_);
    json out = json::array();
    Statement q(db_,
                "SELECT id, user_id, name, ref_type, ref_id, properties, received_at FROM events ORDER BY id");
    auto orNull = [](const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); };
    while (q.step()) {
        const auto props = q.text(5);
        // Properties were stored as dumped JSON text and are parsed back, so callers get the
        // original structure and not a quoted string.
        out.push_back({{"id", q.integer(0)},
                       {"user_id", *q.text(1)},
                       {"name", *q.text(2)},
                       {"ref_type", orNull(q.text(3))},
                       {"ref_id", orNull(q.text(4))},
                       {"properties", props ? json::parse(*props) : json(nullptr)},
                       {"received_at", *q.text(6)}});
    }
    return out;
}

// The new row's id is the workout id. The user is not added to the users table here.
std::int64_t Store::newWorkoutId(const std::string& userId, std::optional<int> templateId) {
    std::lock_guard lock(mutex_);
    Statement ins(db_, "INSERT INTO workouts (user_id, template_id, created_at) VALUES (?, ?, ?)");
    ins.bind(1, userId);
    if (templateId) {
        ins.bind(2, static_cast<std::int64_t>(*templateId));
    } else {
        ins.bindNull(2);
    }
    ins.bind(3, nowIso()).run();
    return sqlite3_last_insert_rowid(db_);
}

}  // namespace kivo::demo

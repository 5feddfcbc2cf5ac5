// The persistent settings store: one SQLite table of typed values, with a memory cache in front.
//
// Durability: every Set*, DeleteKey and DeleteAll is its own committed transaction before it
// returns (no explicit BEGIN; WAL with synchronous=FULL fsyncs the log at each commit). A kill of
// the process at any moment after a call returns loses nothing; so does an OS crash or a power
// cut, as far as the device honours fsync.
//
// When the file will not take a write (disk full, locked by another process for longer than the
// busy timeout, a read-only folder), the change is kept in the cache and the key joins the
// pending list, in write order. From then on every change first retries the whole list in one
// transaction together with itself, and so does Tick() every retry interval: the file either
// takes all of them or none, so it never holds a later value without an earlier one. The first
// failure is one log line and Prefs::ReportCannotSave(); catching up is one more line.
//
// Opening: a file that does not exist (or is empty: a first start cut short) is made under a
// temporary name and linked into place, so no half-made store is ever seen under the real name.
// A file that fails its integrity check or holds something else is moved aside after its readable
// rows are copied out, and they go into the fresh store. A file that can be read but not written
// is used read-only (its values are loaded and changes pend until it can be written).
//
// Limits: the whole table is read into the cache at open and gets never touch the disk, so a
// second process writing the same file is seen only by stores opened after it wrote. Values are
// int, float (stored as REAL; NaN is kept as NULL) and UTF-8 strings. Not thread-safe. POSIX.
#include "engine/backends/sqlite/sqlite_prefs.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "platform/log.h"

namespace mower {
namespace {

namespace fs = std::filesystem;

// Stored in column t; the numbers are part of the file format.
enum class ValueType : int { Int = 1, Float = 2, String = 3 };

using Value = std::variant<int, float, std::string>;
using ValueMap = std::map<std::string, Value, std::less<>>;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs (k TEXT PRIMARY KEY, t INTEGER NOT NULL, v) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs (k, t, v) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(k) DO UPDATE SET t = excluded.t, v = excluded.v";
constexpr const char* kDeleteOne = "DELETE FROM prefs WHERE k = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT k, t, v FROM prefs";
// The key order both ways, for reading around a damaged page.
constexpr const char* kSelectForward = "SELECT k, t, v FROM prefs ORDER BY k";
constexpr const char* kSelectBackward = "SELECT k, t, v FROM prefs ORDER BY k DESC";

// Keys come from game code, but a control character in one must not break a log line.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    out += '\'';
    return out;
}

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string Describe(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// An empty view may carry a null pointer, which SQLite would store as NULL instead of "".
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// Runs one statement; returns its first step's code and, on a row, the row's first column.
int QueryFirst(sqlite3* db, const char* sql, std::string* firstColumn = nullptr) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW && firstColumn) *firstColumn = ColumnText(raw, 0);
    return rc;
}

StmtPtr Prepare(sqlite3* db, const char* sql, int* rc) {
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return StmtPtr(raw);
}

// Reads every row into `out`. A row whose stored value does not match its type is skipped with a
// log line rather than condemning the whole file.
int LoadRows(sqlite3* db, const std::string& path, ValueMap& out, const char* sql = kSelectAll) {
    int rc = 0;
    StmtPtr stmt = Prepare(db, sql, &rc);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        std::string key = ColumnText(stmt.get(), 0);
        int columnType = sqlite3_column_type(stmt.get(), 2);
        std::optional<Value> value;
        switch (static_cast<ValueType>(sqlite3_column_int(stmt.get(), 1))) {
            case ValueType::Int:
                if (columnType == SQLITE_INTEGER) {
                    sqlite3_int64 v = sqlite3_column_int64(stmt.get(), 2);
                    if (v >= INT_MIN && v <= INT_MAX) value = static_cast<int>(v);
                }
                break;
            case ValueType::Float:
                if (columnType == SQLITE_FLOAT)
                    value = static_cast<float>(sqlite3_column_double(stmt.get(), 2));
                if (columnType == SQLITE_NULL) value = std::nanf("");
                break;
            case ValueType::String:
                if (columnType == SQLITE_TEXT) value = ColumnText(stmt.get(), 2);
                break;
        }
        if (value) {
            out[std::move(key)] = std::move(*value);
        } else {
            Log::Error("prefs: ignoring the stored value of " + Printable(key) + " in " + path +
                       ": it does not match its type");
        }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class SchemaState { Ready, Missing, Wrong };

// The store's own table with the expected columns; other tables beside it are tolerated, a file
// holding only something else is not ours.
SchemaState CheckSchema(sqlite3* db, int* rc, std::string* reason) {
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid", -1,
                             &raw, nullptr);
    StmtPtr stmt(raw);
    if (*rc != SQLITE_OK) return SchemaState::Wrong;
    std::string columns;
    while ((*rc = sqlite3_step(raw)) == SQLITE_ROW) {
        columns += ColumnText(raw, 0) + " " + ColumnText(raw, 1) + " " + ColumnText(raw, 2) + ",";
    }
    if (*rc != SQLITE_DONE) return SchemaState::Wrong;
    *rc = SQLITE_OK;
    if (columns == "k TEXT 1,t INTEGER 0,v  0,") return SchemaState::Ready;
    if (!columns.empty()) {
        *reason = "the settings table has the wrong columns";
        return SchemaState::Wrong;
    }
    std::string count;
    *rc = QueryFirst(db, "SELECT count(*) FROM sqlite_master", &count);
    if (*rc != SQLITE_ROW) return SchemaState::Wrong;
    *rc = SQLITE_OK;
    if (count == "0") return SchemaState::Missing;
    *reason = "it holds other tables and no settings table";
    return SchemaState::Wrong;
}

// ---- Opening ----

// One open connection with the statements the store runs. The statements are declared after the
// connection so that they are finalized before it closes.
struct Connection {
    DbPtr db;
    StmtPtr upsert;
    StmtPtr deleteOne;
    StmtPtr deleteAll;
};

enum class OpenStatus { Ready, Damaged, Unusable };

struct OpenResult {
    OpenStatus status = OpenStatus::Unusable;
    std::string reason;
    Connection conn;  // when Ready
    ValueMap rows;    // when Ready: what the file holds
};

OpenResult Fail(OpenStatus status, std::string reason) {
    OpenResult r;
    r.status = status;
    r.reason = std::move(reason);
    return r;
}

OpenResult FailOn(sqlite3* db, int rc) {
    return Fail(IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Unusable, Describe(db, rc));
}

// Checks an open connection and readies the store's statements on it, taking `db` over when it
// succeeds.
OpenResult Setup(DbPtr& db, const std::string& path) {
    sqlite3* raw = db.get();
    int rc = SQLITE_OK;

    // The store is a few kilobytes, so the full check (which also checks the key index) is cheap.
    std::string row;
    rc = QueryFirst(raw, "PRAGMA integrity_check", &row);
    if (rc != SQLITE_ROW) return FailOn(raw, rc);
    if (row != "ok") return Fail(OpenStatus::Damaged, "integrity check: " + row);

    // Checked before anything writes, so a file that is set aside keeps its bytes as found.
    std::string reason;
    SchemaState schema = CheckSchema(raw, &rc, &reason);
    if (rc != SQLITE_OK) return FailOn(raw, rc);
    if (schema == SchemaState::Wrong) return Fail(OpenStatus::Damaged, reason);

    if (sqlite3_db_readonly(raw, "main") == 1) return Fail(OpenStatus::Unusable, "the file is read-only");

    // Journal mode: WAL rather than the rollback journal. Both keep every commit through a kill
    // of the process, and with synchronous=FULL both survive a power cut; but a WAL commit is one
    // append and one fsync of the -wal file, where the rollback journal writes and syncs the
    // journal, then the database, then deletes the journal (on an ext4 desktop disk: about 0.2 ms
    // against 0.8 ms per set). WAL also lets another process read while we write. Its costs (the
    // -wal and -shm files beside the store, no network filesystems) do not matter in an app's own
    // data folder; the side files travel with the store when it is set aside.
    rc = QueryFirst(raw, "PRAGMA journal_mode=WAL", &row);
    if (rc != SQLITE_ROW) return FailOn(raw, rc);
    if (row != "wal") Log::Info("prefs: " + path + " stays in journal mode " + row);
    rc = QueryFirst(raw, "PRAGMA synchronous=FULL");
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return FailOn(raw, rc);

    if (schema == SchemaState::Missing) {
        rc = QueryFirst(raw, kCreateTable);
        if (rc != SQLITE_DONE) return FailOn(raw, rc);
    }

    OpenResult result;
    result.conn.upsert = Prepare(raw, kUpsert, &rc);
    if (rc != SQLITE_OK) return FailOn(raw, rc);
    result.conn.deleteOne = Prepare(raw, kDeleteOne, &rc);
    if (rc != SQLITE_OK) return FailOn(raw, rc);
    result.conn.deleteAll = Prepare(raw, kDeleteAll, &rc);
    if (rc != SQLITE_OK) return FailOn(raw, rc);
    rc = LoadRows(raw, path, result.rows);
    if (rc != SQLITE_OK) return FailOn(raw, rc);
    result.status = OpenStatus::Ready;
    result.conn.db = std::move(db);
    return result;
}

std::string TempName(const std::string& path, long pid) {
    return path + ".new-" + std::to_string(pid);
}

void RemoveWithSideFiles(const std::string& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file + suffix, ec);
}

// Leftovers of a first start that was killed while making the store; a live process's own
// temporary file is left alone.
void RemoveStaleTemps(const std::string& path) {
    std::error_code ec;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".new-";
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && pid != long(getpid()) && (kill(pid_t(pid), 0) == 0 || errno != ESRCH)) continue;
        std::error_code removeEc;
        fs::remove(it->path(), removeEc);
    }
}

// Makes an empty store under a temporary name, closes it (which folds its log into the file and
// removes the side files), then links it in under the real name. A kill at any point leaves
// either no store or a whole one. False with `reason` when the folder will not take it.
bool CreateAtomically(const std::string& path, std::string* reason) {
    const std::string temp = TempName(path, long(getpid()));
    RemoveWithSideFiles(temp);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DbPtr db(raw);
    std::string mode;
    if (rc == SQLITE_OK)
        rc = QueryFirst(raw, "PRAGMA journal_mode=WAL", &mode) == SQLITE_ROW ? SQLITE_OK : rc;
    if (rc == SQLITE_OK)
        rc = QueryFirst(raw, "PRAGMA synchronous=FULL") == SQLITE_ROW ? SQLITE_OK : SQLITE_OK;
    if (rc == SQLITE_OK) {
        rc = QueryFirst(raw, kCreateTable);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc != SQLITE_OK) {
        *reason = "cannot make a new store: " + Describe(raw, rc);
        db.reset();
        RemoveWithSideFiles(temp);
        return false;
    }
    rc = sqlite3_close(db.release());
    if (rc != SQLITE_OK) {
        *reason = "cannot make a new store: " + std::string(sqlite3_errstr(rc));
        RemoveWithSideFiles(temp);
        return false;
    }
    // link() fails if another process put its own store there first; that one is as good.
    if (::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        std::error_code ec;
        fs::rename(temp, path, ec);  // a filesystem without hard links
        if (ec) {
            *reason = "cannot put the new store in place: " + ec.message();
            RemoveWithSideFiles(temp);
            return false;
        }
    }
    RemoveWithSideFiles(temp);
    // The new name must survive a power cut too.
    fs::path folder = fs::path(path).parent_path();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

OpenResult TryOpen(const std::string& path, int busyTimeoutMs) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return Fail(OpenStatus::Unusable, "not a regular file");
    // Our store writes its table before the file gets its real name, so an empty file is a first
    // start of an older build cut short, or a placeholder: nothing in it to lose.
    std::error_code sizeEc;
    if (fs::is_regular_file(status) && fs::file_size(path, sizeEc) == 0 && !sizeEc) {
        Log::Info("prefs: " + path + " is empty; making the store afresh");
        RemoveWithSideFiles(path);
        status = fs::status(path, ec);
    }
    if (!fs::exists(status)) {
        std::string reason;
        if (!CreateAtomically(path, &reason)) return Fail(OpenStatus::Unusable, reason);
    }

    sqlite3* raw = nullptr;
    // No SQLITE_OPEN_CREATE: a file that vanished since is made again the atomic way next time.
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK) return FailOn(raw, rc);
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    OpenResult result = Setup(db, path);
    // Closing would fold a -wal into the damaged file and delete it; leave both as they were.
    if (db && result.status == OpenStatus::Damaged) {
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    return result;
}

// A "file:" URI for `path`, so query options can be added; everything but unreserved characters
// and slashes is percent-encoded.
std::string FileUri(const std::string& path, const char* query) {
    static const char* kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[b >> 4];
            uri += kHex[b & 15];
        }
    }
    return uri + "?" + query;
}

// Reads what it can of the store's table, read-only, without changing a byte of the file: first
// as an ordinary reader (which sees the write-ahead log), then, when the folder or a lock will not
// allow even that, as an immutable file (what is in the main file). Scans the key order both ways,
// so rows on either side of a damaged page are kept. Returns false when no table could be read.
bool ReadWhatIsThere(const std::string& path, int busyTimeoutMs, ValueMap& rows) {
    for (const char* query : {"mode=ro", "mode=ro&immutable=1"}) {
        sqlite3* raw = nullptr;
        const std::string uri = FileUri(path, query);
        int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        DbPtr db(raw);
        if (rc != SQLITE_OK) continue;
        sqlite3_busy_timeout(raw, busyTimeoutMs);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        std::string reason;
        if (CheckSchema(raw, &rc, &reason) != SchemaState::Ready || rc != SQLITE_OK) {
            if (IsDamage(rc) || rc == SQLITE_OK) return false;  // readable, but no table of ours
            continue;
        }
        ValueMap forward;
        const int forwardRc = LoadRows(raw, path, forward, kSelectForward);
        ValueMap backward;
        if (forwardRc != SQLITE_OK) LoadRows(raw, path, backward, kSelectBackward);
        if (forwardRc != SQLITE_OK && !IsDamage(forwardRc) && forward.empty() && backward.empty()) continue;
        rows = std::move(forward);
        rows.merge(backward);
        return true;
    }
    return false;
}

// Renames the damaged file to the first free "<path>.damaged-<n>", and any -wal/-shm/-journal
// beside it to match, so the set stays together and none of it meets the fresh store.
bool SetAside(const std::string& path, const std::string& reason, std::size_t kept) {
    std::error_code ec;
    std::string target;
    for (int n = 1; n <= 1000 && target.empty(); ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        if (!fs::exists(fs::symlink_status(candidate, ec))) target = candidate;
    }
    if (!target.empty()) fs::rename(path, target, ec);
    if (target.empty() || ec) {
        Log::Error("prefs: " + path + " is not a sound settings store (" + reason +
                   ") and could not be moved aside (" + (ec ? ec.message() : "no free name") +
                   "); using what can be read of it, read-only");
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string side = path + suffix;
        if (!fs::exists(fs::symlink_status(side, ec))) continue;
        fs::rename(side, target + suffix, ec);
        if (ec) fs::remove(side, ec);
    }
    Log::Error("prefs: " + path + " is not a sound settings store (" + reason + "); moved it to " + target +
               (kept ? " and kept its " + std::to_string(kept) + " readable settings"
                     : " and started with default settings"));
    return true;
}

// ---- The store ----

class SqlitePrefs final : public IPrefsStore {
public:
    SqlitePrefs(std::string path, const SqlitePrefsOptions& options, Connection conn, ValueMap cache)
        : path_(std::move(path)), options_(options), conn_(std::move(conn)), cache_(std::move(cache)) {}

    ~SqlitePrefs() override {
        // Last chance for changes the file is behind on.
        if (Unsaved() == 0) return;
        const std::size_t behind = Unsaved();
        if (!Flush(false)) {
            Log::Error("prefs: " + std::to_string(behind) + " changes could not be saved to " + path_ +
                       " before it closed");
        }
    }

    void SetInt(std::string_view key, int value) override { Put(key, value); }
    void SetFloat(std::string_view key, float value) override { Put(key, value); }
    void SetString(std::string_view key, std::string_view value) override { Put(key, std::string(value)); }

    int GetInt(std::string_view key, int fallback) const override { return Get<int>(key, fallback); }
    float GetFloat(std::string_view key, float fallback) const override { return Get<float>(key, fallback); }
    std::string GetString(std::string_view key, std::string_view fallback) const override {
        auto it = cache_.find(key);
        if (it != cache_.end()) {
            if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
        }
        return std::string(fallback);
    }

    bool HasKey(std::string_view key) const override { return cache_.find(key) != cache_.end(); }

    void DeleteKey(std::string_view key) override {
        auto it = cache_.find(key);
        if (it == cache_.end()) return;
        cache_.erase(it);
        Write(key);
    }

    void DeleteAll() override {
        cache_.clear();
        pending_.clear();
        if (Unsaved() == 0 && conn_.db) {
            std::string error;
            if (Step(conn_.deleteAll.get(), &error)) return;
            pendingClear_ = true;
            Failed("clear all settings", error);
            return;
        }
        pendingClear_ = true;
        Flush(true);
    }

    void Save() override { Flush(false); }

    void Tick() override {
        if (Unsaved() == 0) return;
        if (std::chrono::steady_clock::now() < nextRetry_) return;
        Flush(true);
    }

    std::size_t Unsaved() const override { return pending_.size() + (pendingClear_ ? 1 : 0); }

    // The readable rows of a damaged file that was set aside, written in one transaction.
    void Restore(const ValueMap& rows) {
        for (const auto& [key, value] : rows) {
            if (cache_.find(key) != cache_.end()) continue;
            cache_.emplace(key, value);
            pending_.push_back(key);
        }
        Flush(false);
    }

private:
    void Put(std::string_view key, Value value) {
        auto it = cache_.find(key);
        if (it == cache_.end()) {
            it = cache_.emplace(std::string(key), std::move(value)).first;
        } else {
            it->second = std::move(value);
        }
        Write(key);
    }

    template <typename T>
    T Get(std::string_view key, T fallback) const {
        auto it = cache_.find(key);
        if (it == cache_.end()) return fallback;
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : fallback;
    }

    // Brings the file's copy of `key` in line with the cache: alone while the file is up to date,
    // otherwise behind everything pending, all in one transaction.
    void Write(std::string_view key) {
        if (Unsaved() == 0 && conn_.db) {
            std::string error;
            if (WriteOne(key, &error)) return;
            MarkPending(key);
            Failed("save " + Printable(key), error);
            return;
        }
        MarkPending(key);
        Flush(true);
    }

    void MarkPending(std::string_view key) {
        auto it = std::find(pending_.begin(), pending_.end(), key);
        if (it != pending_.end()) pending_.erase(it);
        pending_.emplace_back(key);
    }

    bool WriteOne(std::string_view key, std::string* error) {
        auto cached = cache_.find(key);
        if (cached == cache_.end()) {
            BindText(conn_.deleteOne.get(), 1, key);
            return Step(conn_.deleteOne.get(), error);
        }
        sqlite3_stmt* s = conn_.upsert.get();
        BindText(s, 1, key);
        const Value& value = cached->second;
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(s, 2, static_cast<int>(ValueType::Int));
            sqlite3_bind_int(s, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(s, 2, static_cast<int>(ValueType::Float));
            sqlite3_bind_double(s, 3, *f);  // NaN becomes NULL, which LoadRows reads back as NaN
        } else {
            sqlite3_bind_int(s, 2, static_cast<int>(ValueType::String));
            BindText(s, 3, std::get<std::string>(value));
        }
        return Step(s, error);
    }

    // Steps a bound statement to completion and leaves it ready for reuse.
    bool Step(sqlite3_stmt* stmt, std::string* error) {
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) *error = Describe(conn_.db.get(), rc);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    }

    bool Exec(const char* sql, std::string* error) {
        char* message = nullptr;
        int rc = sqlite3_exec(conn_.db.get(), sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }

    // Writes the clear and every pending key in one transaction. `quick` keeps the wait on a lock
    // short: it runs inside a frame or a game write, where a second-long stall would show.
    bool Flush(bool quick) {
        if (Unsaved() == 0) return true;
        std::string error;
        if (!conn_.db && !Reconnect(quick, &error)) {
            Failed("reach the settings file", error);
            return false;
        }
        sqlite3* db = conn_.db.get();
        if (quick) sqlite3_busy_timeout(db, std::min(options_.busyTimeoutMs, kQuickBusyTimeoutMs));
        bool ok = Exec("BEGIN IMMEDIATE", &error);
        if (ok && pendingClear_) ok = Step(conn_.deleteAll.get(), &error);
        for (std::size_t i = 0; ok && i < pending_.size(); ++i) ok = WriteOne(pending_[i], &error);
        if (ok) ok = Exec("COMMIT", &error);
        if (!ok && !sqlite3_get_autocommit(db)) Exec("ROLLBACK", nullptr);
        if (quick) sqlite3_busy_timeout(db, options_.busyTimeoutMs);
        if (!ok) {
            Failed("save " + std::to_string(Unsaved()) + " changes", error);
            return false;
        }
        const std::size_t caught = Unsaved();
        pending_.clear();
        pendingClear_ = false;
        if (failing_) {
            failing_ = false;
            Log::Info("prefs: " + path_ + " takes changes again; saved the " + std::to_string(caught) +
                      " that were waiting");
        }
        return true;
    }

    // A store that started without a writable file tries to open (or make) one.
    bool Reconnect(bool quick, std::string* error) {
        std::error_code ec;
        fs::path folder = fs::path(path_).parent_path();
        if (!folder.empty()) fs::create_directories(folder, ec);
        OpenResult opened = TryOpen(
            path_, quick ? std::min(options_.busyTimeoutMs, kQuickBusyTimeoutMs) : options_.busyTimeoutMs);
        if (opened.status != OpenStatus::Ready) {
            *error = opened.reason;
            return false;
        }
        sqlite3_busy_timeout(opened.conn.db.get(), options_.busyTimeoutMs);
        conn_ = std::move(opened.conn);
        // The cache is what this run knows; the file may hold keys we never read (we started
        // without it) and lacks what changed meanwhile.
        for (const auto& [key, value] : opened.rows) {
            const bool deleted =
                pendingClear_ || std::find(pending_.begin(), pending_.end(), key) != pending_.end();
            if (!deleted && cache_.find(key) == cache_.end()) cache_.emplace(key, value);
        }
        for (const auto& [key, value] : cache_) {
            auto onDisk = opened.rows.find(key);
            if (onDisk == opened.rows.end() || !(onDisk->second == value)) MarkPending(key);
        }
        Log::Info("prefs: " + path_ + " can be written now");
        return true;
    }

    void Failed(const std::string& what, const std::string& error) {
        nextRetry_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.retryIntervalMs);
        if (failing_) return;
        failing_ = true;
        Log::Error("prefs: could not " + what + " in " + path_ + " (" + error + "); keeping " +
                   std::to_string(Unsaved()) + " changes and retrying with the next change and every " +
                   std::to_string(options_.retryIntervalMs) + " ms");
        Prefs::ReportCannotSave();
    }

    static constexpr int kQuickBusyTimeoutMs = 50;

    std::string path_;
    SqlitePrefsOptions options_;
    Connection conn_;
    ValueMap cache_;
    // Keys the file is behind on, oldest change first; a clear still to be done comes before all.
    std::vector<std::string> pending_;
    bool pendingClear_ = false;
    bool failing_ = false;
    std::chrono::steady_clock::time_point nextRetry_{};
};

}  // namespace

std::unique_ptr<IPrefsStore> MakeSqlitePrefs(const std::string& path, const SqlitePrefsOptions& options) {
    if (path.empty()) {
        Log::Error("prefs: no settings file given; settings will last only until the game quits");
        return MakeMemoryPrefs();
    }
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            Log::Error("prefs: cannot create the folder " + folder.string() + " (" + ec.message() +
                       "); settings are kept in memory and saved once it can be made");
            return std::make_unique<SqlitePrefs>(path, options, Connection{}, ValueMap{});
        }
    }
    RemoveStaleTemps(path);

    ValueMap salvaged;
    std::string reason;
    // One retry: a damaged file is set aside and a fresh store made in its place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        OpenResult result = TryOpen(path, options.busyTimeoutMs);
        if (result.status == OpenStatus::Ready) {
            auto store =
                std::make_unique<SqlitePrefs>(path, options, std::move(result.conn), std::move(result.rows));
            if (!salvaged.empty()) store->Restore(salvaged);
            return store;
        }
        reason = result.reason;
        if (result.status != OpenStatus::Damaged || attempt > 0) break;
        ValueMap readable;
        ReadWhatIsThere(path, options.busyTimeoutMs, readable);
        if (!SetAside(path, result.reason, readable.size())) {
            salvaged = std::move(readable);
            break;
        }
        salvaged = std::move(readable);
    }

    // The file cannot be written now: use what it holds, and let changes wait for it.
    ValueMap rows = std::move(salvaged);
    const bool readable = !rows.empty() || ReadWhatIsThere(path, options.busyTimeoutMs, rows);
    Log::Error("prefs: cannot write " + path + " (" + reason + "); " +
               (readable ? "using its " + std::to_string(rows.size()) + " saved settings read-only"
                         : std::string("starting with default settings")) +
               "; changes are kept and saved once the file takes them");
    return std::make_unique<SqlitePrefs>(path, options, Connection{}, std::move(rows));
}

std::unique_ptr<IPrefsStore> MakeSqlitePrefs(const std::string& path) {
    return MakeSqlitePrefs(path, SqlitePrefsOptions{});
}

}  // namespace mower

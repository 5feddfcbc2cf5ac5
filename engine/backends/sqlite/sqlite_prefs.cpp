// The persistent settings store: one SQLite table of typed values, with a memory cache in front.
//
// Durability: every Set*, DeleteKey and DeleteAll is its own committed transaction before it
// returns (no explicit BEGIN; WAL with synchronous=FULL fsyncs the log at each commit). A kill of
// the process at any moment after a call returns loses nothing; so does an OS crash or a power
// cut, as far as the device honours fsync. A write that fails anyway (disk full, the file locked
// by another process for longer than the busy timeout) is logged, kept in the cache so the
// running game stays consistent, and retried by Save() and when the store closes.
//
// Limits: the whole table is read into the cache at open and gets never touch the disk, so a
// second process writing the same file is seen only by stores opened after it wrote. Values are
// int, float (stored as REAL; NaN is kept as NULL) and UTF-8 strings. Not thread-safe.
#include "engine/backends/sqlite/sqlite_prefs.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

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
int LoadRows(sqlite3* db, const std::string& path, ValueMap& out) {
    int rc = 0;
    StmtPtr stmt = Prepare(db, kSelectAll, &rc);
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

class SqlitePrefs final : public IPrefsStore {
public:
    SqlitePrefs(std::string path, DbPtr db, StmtPtr upsert, StmtPtr deleteOne, StmtPtr deleteAll,
                ValueMap cache)
        : path_(std::move(path)),
          db_(std::move(db)),
          upsert_(std::move(upsert)),
          deleteOne_(std::move(deleteOne)),
          deleteAll_(std::move(deleteAll)),
          cache_(std::move(cache)) {}

    ~SqlitePrefs() override {
        // Last chance for writes that failed earlier; the statements then the connection close.
        Save();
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
        Settle(key, Remove(key));
    }

    void DeleteAll() override {
        cache_.clear();
        unsaved_.clear();
        // Until a clear reaches the file, every later write must be redone after it (see Save).
        unsavedClear_ = !Run(deleteAll_.get(), "clear", nullptr);
    }

    void Save() override {
        if (unsavedClear_) {
            if (!Run(deleteAll_.get(), "clear", nullptr)) return;
            unsavedClear_ = false;
            for (const auto& entry : cache_) unsaved_.insert(entry.first);
        }
        for (auto it = unsaved_.begin(); it != unsaved_.end();) {
            auto cached = cache_.find(*it);
            bool ok = cached != cache_.end() ? Upsert(cached->first, cached->second) : Remove(*it);
            if (!ok) return;
            it = unsaved_.erase(it);
        }
    }

private:
    void Put(std::string_view key, Value value) {
        auto it = cache_.find(key);
        if (it == cache_.end()) {
            it = cache_.emplace(std::string(key), std::move(value)).first;
        } else {
            it->second = std::move(value);
        }
        Settle(key, Upsert(key, it->second));
    }

    template <typename T>
    T Get(std::string_view key, T fallback) const {
        auto it = cache_.find(key);
        if (it == cache_.end()) return fallback;
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : fallback;
    }

    // Remembers which keys the file is behind on, so Save() can redo exactly those.
    void Settle(std::string_view key, bool written) {
        auto it = unsaved_.find(key);
        if (written && it != unsaved_.end()) unsaved_.erase(it);
        if (!written && it == unsaved_.end()) unsaved_.emplace(key);
    }

    bool Upsert(std::string_view key, const Value& value) {
        sqlite3_stmt* s = upsert_.get();
        BindText(s, 1, key);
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
        return Run(s, "save", &key);
    }

    bool Remove(std::string_view key) {
        BindText(deleteOne_.get(), 1, key);
        return Run(deleteOne_.get(), "delete", &key);
    }

    // Steps a bound statement to completion and leaves it ready for reuse. `key` is null for a clear.
    bool Run(sqlite3_stmt* stmt, const char* what, const std::string_view* key) {
        int rc = sqlite3_step(stmt);
        std::string message = rc == SQLITE_DONE ? std::string() : Describe(db_.get(), rc);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc == SQLITE_DONE) return true;
        std::string subject = key ? Printable(*key) : "all settings";
        Log::Error(std::string("prefs: could not ") + what + " " + subject + " in " + path_ + " (" + message +
                   "); keeping the change for this session and retrying on the next save");
        return false;
    }

    std::string path_;
    // Declared before the statements so that they are finalized before the connection closes.
    DbPtr db_;
    StmtPtr upsert_;
    StmtPtr deleteOne_;
    StmtPtr deleteAll_;
    ValueMap cache_;
    std::set<std::string, std::less<>> unsaved_;
    bool unsavedClear_ = false;
};

enum class OpenStatus { Ready, Damaged, Unusable };

struct OpenResult {
    OpenStatus status = OpenStatus::Unusable;
    std::string reason;
    // The store when Ready; otherwise an optional fallback holding what could be read.
    std::unique_ptr<IPrefsStore> store;
};

OpenResult Fail(OpenStatus status, std::string reason) {
    return {status, std::move(reason), nullptr};
}

OpenResult FailOn(sqlite3* db, int rc) {
    return Fail(IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Unusable, Describe(db, rc));
}

// Checks an open connection and builds the store on it, taking `db` over when it succeeds.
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

    if (sqlite3_db_readonly(raw, "main") == 1) {
        // Show the saved profile anyway; changes live only as long as the process.
        ValueMap values;
        OpenResult result = Fail(OpenStatus::Unusable, "the file is read-only");
        result.store = MakeMemoryPrefs();
        if (LoadRows(raw, path, values) == SQLITE_OK) {
            for (const auto& [key, value] : values) {
                if (const int* i = std::get_if<int>(&value)) result.store->SetInt(key, *i);
                if (const float* f = std::get_if<float>(&value)) result.store->SetFloat(key, *f);
                if (const auto* s = std::get_if<std::string>(&value)) result.store->SetString(key, *s);
            }
        }
        return result;
    }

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

    StmtPtr upsert = Prepare(raw, kUpsert, &rc);
    if (rc != SQLITE_OK) return FailOn(raw, rc);
    StmtPtr deleteOne = Prepare(raw, kDeleteOne, &rc);
    if (rc != SQLITE_OK) return FailOn(raw, rc);
    StmtPtr deleteAll = Prepare(raw, kDeleteAll, &rc);
    if (rc != SQLITE_OK) return FailOn(raw, rc);
    ValueMap cache;
    rc = LoadRows(raw, path, cache);
    if (rc != SQLITE_OK) return FailOn(raw, rc);

    OpenResult result{OpenStatus::Ready, {}, nullptr};
    result.store = std::make_unique<SqlitePrefs>(path, std::move(db), std::move(upsert), std::move(deleteOne),
                                                 std::move(deleteAll), std::move(cache));
    return result;
}

OpenResult TryOpen(const std::string& path, const SqlitePrefsOptions& options) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return Fail(OpenStatus::Unusable, "not a regular file");
    // SQLite takes an empty file for a new database, but our store writes its table as it creates
    // the file: an empty one was cut short by something else.
    if (fs::is_regular_file(status) && fs::file_size(path, ec) == 0 && !ec) {
        return Fail(OpenStatus::Damaged, "the file is empty");
    }

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK) return FailOn(raw, rc);
    sqlite3_busy_timeout(raw, options.busyTimeoutMs);
    OpenResult result = Setup(db, path);
    // Closing would fold a -wal into the damaged file and delete it; leave both as they were.
    if (db && result.status == OpenStatus::Damaged) {
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    return result;
}

// Renames the damaged file to the first free "<path>.damaged-<n>", and any -wal/-shm/-journal
// beside it to match, so the set stays together and none of it meets the fresh store.
bool SetAside(const std::string& path, const std::string& reason) {
    std::error_code ec;
    std::string target;
    for (int n = 1; n <= 1000 && target.empty(); ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        if (!fs::exists(fs::symlink_status(candidate, ec))) target = candidate;
    }
    if (!target.empty()) fs::rename(path, target, ec);
    if (target.empty() || ec) {
        Log::Error("prefs: " + path + " is not a usable settings store (" + reason +
                   ") and could not be moved aside (" + (ec ? ec.message() : "no free name") +
                   "); settings will last only until the game quits");
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string side = path + suffix;
        if (!fs::exists(fs::symlink_status(side, ec))) continue;
        fs::rename(side, target + suffix, ec);
        if (ec) fs::remove(side, ec);
    }
    Log::Error("prefs: " + path + " is not a usable settings store (" + reason + "); moved it to " + target +
               " and started with default settings");
    return true;
}

}  // namespace

std::unique_ptr<IPrefsStore> MakeSqlitePrefs(const std::string& path, const SqlitePrefsOptions& options) {
    const std::string lost = "; settings will last only until the game quits";
    if (path.empty()) {
        Log::Error("prefs: no settings file given" + lost);
        return MakeMemoryPrefs();
    }
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            Log::Error("prefs: cannot create the folder " + folder.string() + " (" + ec.message() + ")" +
                       lost);
            return MakeMemoryPrefs();
        }
    }
    // One retry: a damaged file is set aside and a fresh store made in its place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        OpenResult result = TryOpen(path, options);
        if (result.status == OpenStatus::Ready) return std::move(result.store);
        if (result.status == OpenStatus::Damaged && attempt == 0) {
            if (SetAside(path, result.reason)) continue;
            return MakeMemoryPrefs();
        }
        Log::Error("prefs: cannot use " + path + " (" + result.reason + ")" + lost);
        return result.store ? std::move(result.store) : MakeMemoryPrefs();
    }
    return MakeMemoryPrefs();
}

std::unique_ptr<IPrefsStore> MakeSqlitePrefs(const std::string& path) {
    return MakeSqlitePrefs(path, SqlitePrefsOptions{});
}

}  // namespace mower

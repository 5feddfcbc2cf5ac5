// Settings store: typed semantics on both backends, persistence, durability under SIGKILL of a
// real child process, damaged files set aside, a locked file, and the Prefs facade.
// POSIX only (fork, pipes, signals), like the desktop and headless builds that run these tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/backends/sqlite/sqlite_prefs.h"
#include "engine/core/world.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace mower {
namespace {

namespace fs = std::filesystem;

using Value = std::variant<int, float, std::string>;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "mower-prefs-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int ErrorsNaming(const std::vector<LogLine>& lines, const std::string& text) {
    int count = 0;
    for (const LogLine& line : lines)
        count += line.level == LogLevel::Error && line.text.find(text) != std::string::npos;
    return count;
}

int Errors(const std::vector<LogLine>& lines) {
    return ErrorsNaming(lines, "");
}

void Set(IPrefsStore& store, const std::string& key, const Value& value) {
    if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
    if (const float* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
    if (const auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// True when the key holds exactly `value`: its own getter returns it and the others fall back.
testing::AssertionResult Holds(const IPrefsStore& store, const std::string& key, const Value& value) {
    const int intFallback = -424242;
    const float floatFallback = -4.5e6f;
    const std::string stringFallback = "<fallback>";
    int i = store.GetInt(key, intFallback);
    float f = store.GetFloat(key, floatFallback);
    std::string s = store.GetString(key, stringFallback);
    bool ok = store.HasKey(key);
    if (const int* want = std::get_if<int>(&value)) {
        ok = ok && i == *want && SameFloat(f, floatFallback) && s == stringFallback;
    } else if (const float* want = std::get_if<float>(&value)) {
        ok = ok && SameFloat(f, *want) && i == intFallback && s == stringFallback;
    } else {
        ok = ok && s == std::get<std::string>(value) && i == intFallback && SameFloat(f, floatFallback);
    }
    if (ok) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "key '" << key << "' reads int " << i << ", float " << f
                                       << ", string '" << s << "', has " << store.HasKey(key);
}

testing::AssertionResult Absent(const IPrefsStore& store, const std::string& key) {
    if (!store.HasKey(key) && store.GetInt(key, 11) == 11 && store.GetFloat(key, 1.5f) == 1.5f &&
        store.GetString(key, "none") == "none") {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "key '" << key << "' is still there";
}

struct TypedCase {
    std::string key;
    Value value;
};

// All set into one store before any is read, so keys that collide (case folding, a key cut at a
// NUL, quotes reaching the SQL) show up as wrong values.
std::vector<TypedCase> TypedCases() {
    return {
        {"coins", 1250},
        {"Coins", 7},
        {"debt", INT_MIN},
        {"best", INT_MAX},
        {"zero", 0},
        {"volume", 0.75f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"lowest", -FLT_MAX},
        {"negativeZero", -0.0f},
        {"forever", std::numeric_limits<float>::infinity()},
        {"unset", std::numeric_limits<float>::quiet_NaN()},
        {"name", std::string("Mower One")},
        {"blank", std::string()},
        {"", std::string("the empty key")},
        {"язык", std::string("Русский ✓ 🌱")},
        {"it's\"; DROP TABLE prefs; --", std::string("'); DELETE FROM prefs; --")},
        {"nul", 5},
        {std::string("nul\0key", 7), std::string("a\0b", 3)},
        {std::string(2000, 'k'), std::string(100000, 'v')},
    };
}

enum class Backend { Memory, Sqlite };

void PrintTo(Backend backend, std::ostream* os) {
    *os << (backend == Backend::Memory ? "Memory" : "Sqlite");
}

class PrefsBackendTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        Log::TakeCaptured();
        Open();
    }
    void TearDown() override {
        store_.reset();
        EXPECT_EQ(Errors(Log::TakeCaptured()), 0);
    }
    void Open() { store_ = GetParam() == Backend::Memory ? MakeMemoryPrefs() : MakeSqlitePrefs(path_); }
    // The memory store has nothing to reopen; the file store is closed and read back from disk.
    void Reopen() {
        if (GetParam() == Backend::Memory) return;
        store_.reset();
        Open();
    }

    TempDir dir_;
    std::string path_ = dir_.File("profile.db");
    std::unique_ptr<IPrefsStore> store_;
};

TEST_P(PrefsBackendTest, EachValueReadsBackThroughItsOwnGetterOnlyAndSurvivesReopen) {
    const std::vector<TypedCase> cases = TypedCases();
    for (const TypedCase& c : cases) Set(*store_, c.key, c.value);
    for (int pass = 0; pass < 2; ++pass) {
        for (const TypedCase& c : cases) EXPECT_TRUE(Holds(*store_, c.key, c.value)) << "pass " << pass;
        EXPECT_TRUE(Absent(*store_, "never set"));
        EXPECT_TRUE(Absent(*store_, "COINS"));
        Reopen();
    }
}

// A default-constructed view has no data pointer; it must still mean "" and not a missing value.
TEST_P(PrefsBackendTest, NullViewsAreEmptyKeysAndValues) {
    store_->SetString(std::string_view(), std::string_view());
    Reopen();
    EXPECT_TRUE(Holds(*store_, "", std::string()));
}

TEST_P(PrefsBackendTest, OverwriteReplacesValueAndType) {
    store_->SetInt("level", 1);
    store_->SetInt("level", 2);
    EXPECT_TRUE(Holds(*store_, "level", 2));
    store_->SetString("level", "two");
    EXPECT_TRUE(Holds(*store_, "level", std::string("two")));
    store_->SetFloat("level", 2.5f);
    Reopen();
    EXPECT_TRUE(Holds(*store_, "level", 2.5f));
}

TEST_P(PrefsBackendTest, DeleteKeyAndDeleteAllStayDeleted) {
    store_->SetInt("a", 1);
    store_->SetFloat("b", 2.0f);
    store_->SetString("c", "3");
    store_->DeleteKey("b");
    store_->DeleteKey("missing");
    Reopen();
    EXPECT_TRUE(Holds(*store_, "a", 1));
    EXPECT_TRUE(Absent(*store_, "b"));
    EXPECT_TRUE(Holds(*store_, "c", std::string("3")));

    store_->DeleteAll();
    EXPECT_TRUE(Absent(*store_, "a"));
    Reopen();
    EXPECT_TRUE(Absent(*store_, "a"));
    EXPECT_TRUE(Absent(*store_, "c"));
    store_->SetInt("a", 4);
    // New keys after a clear (the memory store reuses the cleared entries for them), of other
    // types and a longer name, in an order unlike the old one.
    store_->SetString("z a longer key than any before", "x");
    store_->SetFloat("0", 1.5f);
    store_->Save();
    Reopen();
    EXPECT_TRUE(Holds(*store_, "a", 4));
    EXPECT_TRUE(Holds(*store_, "z a longer key than any before", std::string("x")));
    EXPECT_TRUE(Holds(*store_, "0", 1.5f));
    EXPECT_TRUE(Absent(*store_, "b"));
    EXPECT_TRUE(Absent(*store_, "c"));
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsBackendTest, testing::Values(Backend::Memory, Backend::Sqlite),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::Memory ? "Memory" : "Sqlite";
                         });

// ---- Durability: a real child process is killed with SIGKILL partway through its sets. ----

constexpr int kKillSteps = 200;
constexpr int kKillKeys = 50;  // each key is overwritten 4 times, cycling through the three types

std::string StepKey(int step) {
    return "key" + std::to_string(step % kKillKeys);
}

Value StepValue(int step) {
    switch (step % 3) {
        case 0:
            return step * 7 - 300;
        case 1:
            return step * 0.25f + 0.1f;
        default:
            return "value-" + std::to_string(step) + "-ü";
    }
}

struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Runs the writer in a child, kills it once `killAfter` sets have been acknowledged, and returns
// the highest acknowledged step (-1 for none).
int RunAndKill(const std::string& path, int killAfter) {
    int fds[2];
    if (pipe(fds) != 0) return -2;
    Child child;
    child.pid = fork();
    if (child.pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -2;
    }
    if (child.pid == 0) {
        close(fds[0]);
        auto ack = [&](int step) {
            if (write(fds[1], &step, sizeof step) != sizeof step) _exit(3);
        };
        std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path);
        ack(-1);
        for (int step = 0; step < kKillSteps; ++step) {
            Set(*store, StepKey(step), StepValue(step));
            ack(step);
        }
        for (;;) pause();  // never closes the store cleanly
    }
    close(fds[1]);
    int received = 0;
    int highest = -1;
    int step = 0;
    bool killed = false;
    while (read(fds[0], &step, sizeof step) == sizeof step) {
        highest = std::max(highest, step);
        if (step >= 0) ++received;
        // Acknowledgements already in the pipe when the kill lands are still read by this loop.
        if (!killed && received >= killAfter) {
            kill(child.pid, SIGKILL);
            killed = true;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(child.pid, &status, 0);
    child.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return highest;
}

TEST(PrefsDurability, EveryAcknowledgedSetSurvivesSigkill) {
    for (int killAfter : {0, 1, 57, 133, kKillSteps}) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " acknowledgements");
        TempDir dir;
        const std::string path = dir.File("profile.db");
        const int acked = RunAndKill(path, killAfter);
        ASSERT_GE(acked, killAfter - 1);

        Log::TakeCaptured();
        std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path);
        // It opened cleanly: integrity check passed and nothing was set aside.
        EXPECT_EQ(Errors(Log::TakeCaptured()), 0);
        EXPECT_FALSE(fs::exists(path + ".damaged-1"));
        for (int key = 0; key < kKillKeys; ++key) {
            const std::string name = StepKey(key);
            int lastAcked = -1;
            for (int step = key; step <= acked; step += kKillKeys) lastAcked = step;
            // The set in flight at the kill may or may not have committed.
            const int inFlight = acked + 1;
            const bool mayBeInFlight = inFlight < kKillSteps && inFlight % kKillKeys == key;
            bool ok = lastAcked >= 0 ? Holds(*store, name, StepValue(lastAcked)) : Absent(*store, name);
            if (!ok && mayBeInFlight) ok = Holds(*store, name, StepValue(inFlight));
            EXPECT_TRUE(ok) << name << " (last acknowledged step " << lastAcked << ", acked " << acked << ")";
        }
    }
}

// ---- Damaged files ----

void MakeRealStore(const std::string& path) {
    std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path);
    for (int i = 0; i < 300; ++i)
        store->SetString("entry" + std::to_string(i), std::string(100, char('a' + i % 26)));
}

void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void Truncate(const std::string& path, std::uintmax_t size) {
    fs::resize_file(path, size);
}

struct DamageCase {
    const char* name;
    void (*make)(const std::string& path);
};

const DamageCase kDamageCases[] = {
    {"random bytes",
     [](const std::string& path) {
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = char(rng());
         WriteBytes(path, bytes);
     }},
    {"a text file", [](const std::string& path) { WriteBytes(path, "coins=100\nname=Mower\n"); }},
    {"a store cut inside its header page",
     [](const std::string& path) {
         MakeRealStore(path);
         Truncate(path, 1000);
     }},
    {"a store cut mid-page",
     [](const std::string& path) {
         MakeRealStore(path);
         Truncate(path, fs::file_size(path) / 2 + 123);
     }},
    {"a store cut at a page boundary",
     [](const std::string& path) {
         MakeRealStore(path);
         Truncate(path, fs::file_size(path) / 4096 / 2 * 4096);
     }},
    {"a database with another table",
     [](const std::string& path) {
         RunSql(path, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
     }},
    {"a settings table with other columns",
     [](const std::string& path) { RunSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT)"); }},
};

TEST(PrefsDamagedFile, IsMovedAsideWithALogLineAndAFreshStoreRemembersNewSets) {
    for (const DamageCase& damage : kDamageCases) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        const std::string path = dir.File("profile.db");
        damage.make(path);
        const std::string bytes = ReadBytes(path);

        Log::TakeCaptured();
        std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path);
        std::vector<LogLine> lines = Log::TakeCaptured();
        EXPECT_EQ(ErrorsNaming(lines, path), 1);
        EXPECT_EQ(ErrorsNaming(lines, path + ".damaged-1"), 1);
        EXPECT_TRUE(ReadBytes(path + ".damaged-1") == bytes) << "the set-aside file was changed";
        // Whatever could be read of it is kept, and never a wrong value.
        for (int i = 0; i < 300; ++i) {
            const std::string key = "entry" + std::to_string(i);
            if (store->HasKey(key)) EXPECT_TRUE(Holds(*store, key, std::string(100, char('a' + i % 26))));
        }
        EXPECT_EQ(store->GetInt("coins", 100), 100);
        store->SetInt("coins", 3);

        store.reset();
        store = MakeSqlitePrefs(path);
        EXPECT_EQ(Errors(Log::TakeCaptured()), 0);
        EXPECT_TRUE(Holds(*store, "coins", 3));
        EXPECT_FALSE(fs::exists(path + ".damaged-2"));
    }
}

TEST(PrefsDamagedFile, SecondDamageTakesTheNextFreeName) {
    TempDir dir;
    const std::string path = dir.File("profile.db");
    WriteBytes(path, "first");
    MakeSqlitePrefs(path);
    WriteBytes(path, "second");
    Log::TakeCaptured();
    MakeSqlitePrefs(path);
    EXPECT_EQ(ErrorsNaming(Log::TakeCaptured(), path + ".damaged-2"), 1);
    EXPECT_EQ(ReadBytes(path + ".damaged-1"), "first");
    EXPECT_EQ(ReadBytes(path + ".damaged-2"), "second");
}

// A leftover write-ahead log goes aside with the file it belongs to, keeping the pair intact for
// whoever looks at it and out of the fresh store's way.
TEST(PrefsDamagedFile, ItsWriteAheadLogTravelsWithIt) {
    TempDir dir;
    const std::string path = dir.File("profile.db");
    // At least a page long: SQLite deletes a log beside a file shorter than one page on sight.
    WriteBytes(path, std::string(8192, '\x11'));
    const std::string log(5000, '\x5a');
    WriteBytes(path + "-wal", log);

    Log::TakeCaptured();
    std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path);
    EXPECT_EQ(ErrorsNaming(Log::TakeCaptured(), path), 1);
    EXPECT_TRUE(ReadBytes(path + ".damaged-1-wal") == log);
    store->SetInt("coins", 99);
    store.reset();
    store = MakeSqlitePrefs(path);
    EXPECT_EQ(Errors(Log::TakeCaptured()), 0);
    EXPECT_TRUE(Holds(*store, "coins", 99));
}

TEST(PrefsUnwritableFolder, FallsBackToMemoryWithALogLine) {
    TempDir dir;
    const std::string blocker = dir.File("not-a-folder");
    WriteBytes(blocker, "x");
    const std::string path = blocker + "/settings/profile.db";
    Log::TakeCaptured();
    std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path);
    EXPECT_EQ(ErrorsNaming(Log::TakeCaptured(), "not-a-folder"), 1);
    ASSERT_NE(store, nullptr);
    store->SetString("name", "Mower");
    EXPECT_TRUE(Holds(*store, "name", std::string("Mower")));
    EXPECT_EQ(ReadBytes(blocker), "x");
    store.reset();
    EXPECT_EQ(ErrorsNaming(Log::TakeCaptured(), "could not be saved"), 1) << "closing says what was lost";
    Prefs::ResetCannotSave();
}

// ---- Another process holding the file ----

TEST(PrefsSharedFile, ASecondProcessReadsAndWritesWhileTheFirstHasItOpen) {
    TempDir dir;
    const std::string path = dir.File("profile.db");
    std::unique_ptr<IPrefsStore> first = MakeSqlitePrefs(path);
    first->SetInt("coins", 5);

    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        bool ok;
        {
            std::unique_ptr<IPrefsStore> second = MakeSqlitePrefs(path);
            ok = second->GetInt("coins") == 5;
            second->SetInt("gems", 9);
            ok = ok && Errors(Log::TakeCaptured()) == 0;
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child.pid, &status, 0);
    child.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first->SetInt("coins", 6);
    first.reset();
    std::unique_ptr<IPrefsStore> again = MakeSqlitePrefs(path);
    EXPECT_TRUE(Holds(*again, "coins", 6));
    EXPECT_TRUE(Holds(*again, "gems", 9));
}

// Holds the write lock through a second connection, as another process would.
class WriteLock {
public:
    explicit WriteLock(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    ~WriteLock() {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

SqlitePrefsOptions Quick() {
    SqlitePrefsOptions quick;
    quick.busyTimeoutMs = 20;
    quick.retryIntervalMs = 0;
    return quick;
}

// What the file holds right now, read through a connection of its own, as the next start (after
// a kill) would find it.
std::map<std::string, std::string> OnDisk(const std::string& path) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT k, v FROM prefs", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            rows[k ? k : ""] = v ? v : "";
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// A write that failed is never left behind by a later one that succeeded: the later write takes
// the earlier one with it, in one transaction, so a kill at any point finds them both or neither.
TEST(PrefsPendingWrites, ALaterWriteCarriesTheEarlierFailedOnesInOrder) {
    TempDir dir;
    const std::string path = dir.File("profile.db");
    Prefs::ResetCannotSave();
    int told = 0;
    Prefs::SetCannotSaveHandler([&] { ++told; });
    std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path, Quick());
    store->SetInt("a", 1);
    store->SetInt("b", 1);
    Log::TakeCaptured();
    {
        WriteLock lock(path);
        store->SetInt("a", 2);
        store->SetString("c", "x");
        store->DeleteKey("b");
        store->DeleteKey("nothing");  // absent: nothing to write
        EXPECT_TRUE(Holds(*store, "a", 2));
        EXPECT_TRUE(Absent(*store, "b"));
        EXPECT_EQ(store->Unsaved(), 3u);
    }
    // One log line for the whole episode, and the player told once.
    std::vector<LogLine> lines = Log::TakeCaptured();
    EXPECT_EQ(ErrorsNaming(lines, path), 1);
    EXPECT_EQ(ErrorsNaming(lines, "progress cannot be saved"), 1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(OnDisk(path), (std::map<std::string, std::string>{{"a", "1"}, {"b", "1"}}));

    store->SetInt("d", 4);  // the lock is gone: this write brings the three before it along
    EXPECT_EQ(store->Unsaved(), 0u);
    EXPECT_EQ(OnDisk(path), (std::map<std::string, std::string>{{"a", "2"}, {"c", "x"}, {"d", "4"}}));
    EXPECT_EQ(Errors(Log::TakeCaptured()), 0);

    // A failed clear comes before the sets that follow it, which survive it.
    {
        WriteLock lock(path);
        store->DeleteAll();
        store->SetInt("e", 5);
    }
    EXPECT_EQ(OnDisk(path).count("a"), 1u) << "nothing of the clear reached the file yet";
    store.reset();  // closing retries what is still unsaved
    EXPECT_EQ(OnDisk(path), (std::map<std::string, std::string>{{"e", "5"}}));
    EXPECT_EQ(told, 1) << "told once per run";
    Prefs::SetCannotSaveHandler(nullptr);
    Prefs::ResetCannotSave();
}

// With no further write, the timer retries; the engine gives the installed store its turn every
// frame.
TEST(PrefsPendingWrites, TheFrameTimerRetriesWithoutAnotherWrite) {
    TempDir dir;
    const std::string path = dir.File("profile.db");
    SqlitePrefsOptions slow = Quick();
    slow.retryIntervalMs = 60 * 60 * 1000;
    {
        std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path, slow);
        {
            WriteLock lock(path);
            store->SetInt("a", 1);
        }
        store->Tick();  // not yet time
        EXPECT_EQ(OnDisk(path).count("a"), 0u);
        store->Save();  // an explicit save does not wait for the timer
        EXPECT_EQ(OnDisk(path).count("a"), 1u);
    }

    Prefs::Install(MakeSqlitePrefs(path, Quick()));
    {
        WriteLock lock(path);
        Prefs::SetInt("b", 2);
    }
    EXPECT_EQ(Prefs::Store().Unsaved(), 1u);
    World::Get().Frame(1.0f / 60.0f);
    EXPECT_EQ(Prefs::Store().Unsaved(), 0u);
    EXPECT_EQ(OnDisk(path).count("b"), 1u);
    Prefs::Install(nullptr);
    Prefs::ResetCannotSave();
    Log::TakeCaptured();
}

// ---- A file that can be read but not written ----

// A small tmpfs of the test's own (needs root or CAP_SYS_ADMIN; skipped otherwise).
class ScratchMount {
public:
    explicit ScratchMount(const std::string& folder, const std::string& size) : folder_(folder) {
        fs::create_directories(folder_);
        const std::string cmd = "mount -t tmpfs -o size=" + size + " tmpfs '" + folder_ + "' 2>/dev/null";
        mounted_ = geteuid() == 0 && std::system(cmd.c_str()) == 0;
    }
    ~ScratchMount() {
        if (mounted_) std::system(("umount -l '" + folder_ + "'").c_str());
    }
    bool mounted() const { return mounted_; }
    bool ReadOnly(bool on) {
        return std::system(
                   ("mount -o remount," + std::string(on ? "ro" : "rw") + " '" + folder_ + "'").c_str()) == 0;
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

// The saved profile must show even where nothing can be written: a read-only folder, a lock
// another process holds, a full disk. Changes wait and reach the file once it takes them.
TEST(PrefsReadOnly, AReadOnlyFolderShowsTheSavedValuesAndSavesOnceWritable) {
    TempDir dir;
    const std::string folder = dir.File("data");
    ScratchMount mount(folder, "4m");
    if (!mount.mounted()) GTEST_SKIP() << "needs a tmpfs mount (run as root) to make a real read-only folder";
    const std::string path = folder + "/profile.db";
    MakeSqlitePrefs(path)->SetInt("coins", 7);
    ASSERT_TRUE(mount.ReadOnly(true));

    Log::TakeCaptured();
    std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path, Quick());
    std::vector<LogLine> lines = Log::TakeCaptured();
    EXPECT_EQ(ErrorsNaming(lines, "using its 1 saved settings read-only"), 1);
    EXPECT_TRUE(Holds(*store, "coins", 7));
    store->SetInt("gems", 3);
    EXPECT_TRUE(Holds(*store, "gems", 3));
    EXPECT_EQ(store->Unsaved(), 1u);

    ASSERT_TRUE(mount.ReadOnly(false));
    store->Tick();
    EXPECT_EQ(store->Unsaved(), 0u);
    store.reset();
    store = MakeSqlitePrefs(path);
    EXPECT_TRUE(Holds(*store, "coins", 7));
    EXPECT_TRUE(Holds(*store, "gems", 3));
    Prefs::ResetCannotSave();
}

TEST(PrefsReadOnly, AFileLockedByAnotherProcessAtStartShowsItsValues) {
    TempDir dir;
    const std::string path = dir.File("profile.db");
    MakeSqlitePrefs(path)->SetInt("coins", 7);
    // Another program holding the whole file: even readers are kept out.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(other);

    Log::TakeCaptured();
    std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path, Quick());
    EXPECT_EQ(ErrorsNaming(Log::TakeCaptured(), "read-only"), 1);
    EXPECT_TRUE(Holds(*store, "coins", 7));
    store->SetInt("coins", 8);
    EXPECT_EQ(store->Unsaved(), 1u);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store->Tick();
    EXPECT_EQ(store->Unsaved(), 0u);
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
    store.reset();
    EXPECT_TRUE(Holds(*MakeSqlitePrefs(path), "coins", 8));
    Prefs::ResetCannotSave();
    Log::TakeCaptured();
}

TEST(PrefsReadOnly, AFullDiskKeepsChangesUntilThereIsRoom) {
    TempDir dir;
    const std::string folder = dir.File("data");
    ScratchMount mount(folder, "512k");
    if (!mount.mounted()) GTEST_SKIP() << "needs a tmpfs mount (run as root) to make a real full disk";
    const std::string path = folder + "/profile.db";
    MakeSqlitePrefs(path)->SetInt("coins", 7);
    // Fill the disk to the last byte.
    const std::string filler = folder + "/filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), block.size())) {
        }
    }
    std::ofstream(filler, std::ios::binary | std::ios::app).write("x", 1);

    Log::TakeCaptured();
    std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path, Quick());
    EXPECT_TRUE(Holds(*store, "coins", 7)) << "a full disk at start still shows the profile";
    store->SetString("big", std::string(64 * 1024, 'b'));  // more than any free page
    EXPECT_TRUE(Holds(*store, "big", std::string(64 * 1024, 'b')));
    EXPECT_EQ(store->Unsaved(), 1u);
    EXPECT_GE(ErrorsNaming(Log::TakeCaptured(), path), 1);

    fs::remove(filler);
    store->Tick();
    EXPECT_EQ(store->Unsaved(), 0u);
    store.reset();
    store = MakeSqlitePrefs(path);
    EXPECT_TRUE(Holds(*store, "coins", 7));
    EXPECT_TRUE(Holds(*store, "big", std::string(64 * 1024, 'b')));
    Prefs::ResetCannotSave();
}

// ---- The first start ----

// An empty file is a first start cut short, not a damaged store.
TEST(PrefsFirstStart, AnEmptyFileIsMadeAfreshNotSetAside) {
    TempDir dir;
    const std::string path = dir.File("profile.db");
    WriteBytes(path, "");
    Log::TakeCaptured();
    std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path);
    EXPECT_EQ(Errors(Log::TakeCaptured()), 0);
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
    store->SetInt("coins", 1);
    store.reset();
    EXPECT_TRUE(Holds(*MakeSqlitePrefs(path), "coins", 1));
}

// Killed at any moment of its very first start, the game finds either no store or a whole one.
TEST(PrefsFirstStart, AKillDuringTheFirstStartNeverLeavesADamagedFile) {
    for (int delayUs : {0, 50, 100, 200, 400, 700, 1000, 1500, 2500, 4000}) {
        SCOPED_TRACE("killed after " + std::to_string(delayUs) + " us");
        TempDir dir;
        const std::string path = dir.File("profile.db");
        Child child;
        child.pid = fork();
        if (child.pid == 0) {
            MakeSqlitePrefs(path);
            for (;;) pause();
        }
        usleep(useconds_t(delayUs));
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
        child.pid = -1;

        Log::TakeCaptured();
        std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path);
        EXPECT_EQ(Errors(Log::TakeCaptured()), 0);
        EXPECT_FALSE(fs::exists(path + ".damaged-1"));
        store->SetInt("coins", 2);
        store.reset();
        EXPECT_TRUE(Holds(*MakeSqlitePrefs(path), "coins", 2));
        // The killed start's temporary file is cleared away.
        int leftovers = 0;
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
            leftovers += entry.path().filename().string().find(".new-") != std::string::npos;
        EXPECT_EQ(leftovers, 0);
    }
}

// One damaged page no longer costs the whole profile: the readable rows move to the fresh store.
TEST(PrefsDamagedFile, OneDamagedPageKeepsEveryReadableRow) {
    TempDir dir;
    const std::string path = dir.File("profile.db");
    MakeRealStore(path);
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096 * 4);
        std::mt19937 rng(3);
        for (int i = 0; i < 4096; ++i) f.put(char(rng()));
    }
    Log::TakeCaptured();
    std::unique_ptr<IPrefsStore> store = MakeSqlitePrefs(path);
    std::vector<LogLine> lines = Log::TakeCaptured();
    EXPECT_EQ(ErrorsNaming(lines, path + ".damaged-1"), 1);
    int kept = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string key = "entry" + std::to_string(i);
        if (!store->HasKey(key)) continue;
        ++kept;
        EXPECT_TRUE(Holds(*store, key, std::string(100, char('a' + i % 26))));
    }
    EXPECT_GE(kept, 250) << "one page of 12 holds about 30 rows";
    EXPECT_LT(kept, 300);
    EXPECT_EQ(ErrorsNaming(lines, "kept its " + std::to_string(kept) + " readable settings"), 1);
    store.reset();
    store = MakeSqlitePrefs(path);
    EXPECT_EQ(Errors(Log::TakeCaptured()), 0);
    EXPECT_TRUE(store->HasKey("entry0") || store->HasKey("entry299"));
}

// ---- The facade ----

TEST(PrefsFacade, StartsInMemoryAndRoutesToTheInstalledStore) {
    Prefs::Install(nullptr);
    Prefs::SetInt("coins", 10);
    EXPECT_EQ(&Prefs::Store(), &Prefs::Store());
    EXPECT_EQ(Prefs::GetInt("coins"), 10);

    TempDir dir;
    const std::string path = dir.File("profile.db");
    Prefs::Install(MakeSqlitePrefs(path));
    EXPECT_FALSE(Prefs::HasKey("coins"));
    Prefs::SetString("name", "Mower");
    Prefs::SetFloat("volume", 0.5f);
    Prefs::DeleteKey("volume");
    Prefs::Save();
    Prefs::Install(nullptr);  // closes the file store
    EXPECT_FALSE(Prefs::HasKey("name"));

    std::unique_ptr<IPrefsStore> reopened = MakeSqlitePrefs(path);
    EXPECT_TRUE(Holds(*reopened, "name", std::string("Mower")));
    EXPECT_TRUE(Absent(*reopened, "volume"));
}

}  // namespace
}  // namespace mower

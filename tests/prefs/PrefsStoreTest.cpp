/*
 * Exercises the SQLite-backed store through its public calls and, from outside, through separate
 * SQLite connections and plain file access. The tests cover values by kind, files that cannot be
 * used, the default folder, and what remains after a process is killed. An unusable file is moved
 * aside and replaced by a new store, while a store that is locked or cannot be created leaves the
 * session running in memory. Prefs is global, so order matters: it is closed before a file is
 * altered from outside or a child is forked, and a child is reaped before the parent opens its
 * file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vorn {
namespace {

// 2026-12-23 06:40:00 UTC
constexpr int64_t kStampTicks = 639'336'048'000'000'000;

// Returns the raw bytes. A file that cannot be opened gives an empty string, just like an empty
// file, so callers that need the difference must check for it.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content, so writing fewer bytes than before shortens the file.
void WriteAll(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs SQL on a file through a connection of its own, outside the store.
void RawSql(const fs::path& file, const std::string& sql) {
    // Opening creates the file if it does not exist, which is how the helpers below build
    // databases from nothing. The store should be closed at this point, as it may hold locks on
    // the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Copied before sqlite3_free releases the text. The result is asserted last, so the connection
    // is closed even when the SQL fails.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

int64_t RawPragma(const fs::path& file, const std::string& pragma) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    int64_t value = -1;
    if (sqlite3_prepare_v2(db, ("PRAGMA " + pragma).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// Prepares a file path and a log capture but opens nothing, so a test can first put something at
// that path.
class PrefsStore : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Warning);
        log = std::make_unique<LogCapture>();
        file = dir.path / Prefs::kFileName;
    }
    // Both the open store and the fixed clock are global, so they are reset here to keep them from
    // reaching the next test.
    void TearDown() override {
        Prefs::Close();
        DateTime::SetUtcNowOverride(0);
    }
    // Drops the open store first, so that later reads show what reached the file and not what was
    // held in memory.
    void Reopen() {
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(file));
    }

    testing::TempDir dir;
    fs::path file;
    std::unique_ptr<LogCapture> log;
};

TEST_F(PrefsStore, EachKindReadsBackAfterReopeningAndOtherKindsReadTheDefault) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("i", -7);
    Prefs::SetFloat("f", 0.25f);
    Prefs::SetString("s", "Grüße | \"quoted\"\nline");
    Prefs::SetString("", "empty key");
    Prefs::SetString("empty", "");
    // SQLite turns a NaN bound as a real number into NULL, which reads back as 0.0, so this is a
    // value that a plain float column would lose.
    Prefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Prefs::SetFloat("inf", -std::numeric_limits<float>::infinity());
    Reopen();

    EXPECT_EQ(Prefs::GetInt("i"), -7);
    EXPECT_EQ(Prefs::GetFloat("f"), 0.25f);
    EXPECT_EQ(Prefs::GetString("s"), "Grüße | \"quoted\"\nline");
    EXPECT_EQ(Prefs::GetString(""), "empty key");
    EXPECT_TRUE(Prefs::HasKey("empty"));
    EXPECT_EQ(Prefs::GetString("empty", "x"), "");
    // NaN compares unequal to itself, so an equality check could not pass.
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan")));
    EXPECT_EQ(Prefs::GetFloat("inf"), -std::numeric_limits<float>::infinity());

    // A key holds one kind; reading it as another reads the default.
    EXPECT_EQ(Prefs::GetInt("s", 3), 3);
    EXPECT_EQ(Prefs::GetFloat("i", 1.5f), 1.5f);
    EXPECT_EQ(Prefs::GetString("f", "d"), "d");
    EXPECT_EQ(Prefs::GetInt("missing"), 0);
    EXPECT_EQ(Prefs::GetString("missing"), "");
}

TEST_F(PrefsStore, WritingAnotherKindReplacesTheValue) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("k", 4);
    Prefs::SetString("k", "text");
    auto e = Prefs::Find("k");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, PrefKind::String);
    // The earlier 4 is gone rather than hidden behind the text: a key has one entry, which the
    // size check below confirms.
    EXPECT_EQ(Prefs::GetInt("k", -1), -1);
    EXPECT_EQ(Prefs::All().size(), 1u);
}

TEST_F(PrefsStore, DeleteRemovesOneKeyAndDeleteAllEveryKey) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("a", 1);
    Prefs::SetInt("b", 2);
    EXPECT_TRUE(Prefs::DeleteKey("a"));
    EXPECT_FALSE(Prefs::DeleteKey("never-there"));
    // Deleting reports whether a key was removed, so the second attempt on "a" returns false.
    EXPECT_FALSE(Prefs::DeleteKey("a"));
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(Prefs::HasKey("b"));
    Reopen();
    // Checked after reopening, so the deletion must have reached the file.
    EXPECT_FALSE(Prefs::HasKey("a"));
    Prefs::DeleteAll();
    EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(PrefsStore, ListsEntriesInKeyOrder) {
    Prefs::OpenInMemory();
    // Inserted as b, a, c so that insertion order and key order differ.
    Prefs::SetString("b", "x");
    Prefs::SetInt("a", 1);
    Prefs::SetFloat("c", 2.f);
    auto all = Prefs::All();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "a");
    EXPECT_EQ(all[0].intValue, 1);
    EXPECT_EQ(all[1].stringValue, "x");
    EXPECT_EQ(all[2].floatValue, 2.f);
}

TEST_F(PrefsStore, RowOfAnUnknownKindReadsAsTheDefaultAndIsNotListed) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("known", 1);
    Prefs::Close();
    // Kind 9 goes in through raw SQL, with both value columns filled. Reading 42 instead of the 5
    // in the row shows that the kind is checked before a value is used.
    RawSql(file, "INSERT INTO prefs(key, kind, int_value, text_value) VALUES('odd', 9, 5, 'x')");
    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_EQ(Prefs::GetInt("odd", 42), 42);
    EXPECT_EQ(Prefs::GetString("odd", "d"), "d");
    EXPECT_FALSE(Prefs::Find("odd"));
    ASSERT_EQ(Prefs::All().size(), 1u);
    EXPECT_EQ(Prefs::All()[0].key, "known");
}

TEST_F(PrefsStore, FileCarriesOurApplicationIdSchemaVersionAndWriteAheadLog) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("k", 1);
    Prefs::Close();
    EXPECT_EQ(RawPragma(file, "application_id"), 0x566F726E);
    EXPECT_EQ(RawPragma(file, "user_version"), 1);
    sqlite3* db = nullptr;
    // The journal mode is text, so the integer helper does not serve here. Write-ahead mode is
    // recorded in the database file, which lets a new connection see it.
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(PrefsStore, EmptyFileIsTakenAsANewStore) {
    // SQLite accepts a zero-length file as a database without tables, so nothing has to be moved
    // aside.
    WriteAll(file, "");
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("k", 3);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("k"), 3);
    EXPECT_FALSE(log->Contains("moved it to"));
}

// --- stores that cannot be used ------------------------------------------------------------

struct DamagedCase {
    const char* name;
    const char* reason;  // part of the moved-aside name
    // Builds the damaged file at the given path and must leave the store closed, since the test
    // opens it next.
    void (*make)(const fs::path& file);
};

void MakeGarbage(const fs::path& file) {
    static constexpr char kBytes[] = "this is not a database at all, just some bytes \x01\x02\xff";
    // The -1 leaves out the terminating NUL of the array.
    WriteAll(file, std::string_view(kBytes, sizeof kBytes - 1));
}
void MakeGarbageWithWal(const fs::path& file) {
    // SQLite looks for the log next to the database under the same name plus "-wal". A stale one
    // left behind would end up beside the new store, so it has to move along with its file.
    MakeGarbage(file);
    WriteAll(fs::path(file.string() + "-wal"), "stale log");
}
void MakeForeign(const fs::path& file) {
    RawSql(file,
           "PRAGMA application_id=1234; CREATE TABLE photos(id INTEGER, path TEXT);"
           "INSERT INTO photos VALUES(1, 'a.jpg');");
}
void MakeForeignWithoutId(const fs::path& file) {
    // No application id is set, so the unknown table is what marks the file as foreign. An empty
    // file has no id either, yet it is accepted as a new store.
    RawSql(file, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('hello');");
}
void MakeNewer(const fs::path& file) {
    // Starts from a real store and raises the version to 2, one above what the store writes, so
    // the version is the one thing that does not fit.
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("k", 1);
    Prefs::Close();
    RawSql(file, "PRAGMA user_version=2");
}
void MakeTruncated(const fs::path& file) {
    ASSERT_TRUE(Prefs::Open(file));
    for (int i = 0; i < 400; ++i)
        Prefs::SetString("key" + std::to_string(i), std::string(200, 'x'));
    // Closing the last connection moves the write-ahead log into the main file, so the bytes read
    // next hold the 80,000 characters of values.
    Prefs::Close();
    std::string bytes = ReadAll(file);
    // Makes sure the file is large enough that half of it keeps the database header while later
    // pages are missing.
    ASSERT_GT(bytes.size(), 8192u);
    WriteAll(file, std::string_view(bytes).substr(0, bytes.size() / 2));
}
void MakeWrongShape(const fs::path& file) {
    // Id and version match a real store, 1450144366 being 0x566F726E in decimal, so the damage
    // shows only once the columns are used.
    RawSql(
        file,
        "PRAGMA application_id=1450144366; PRAGMA user_version=1; CREATE TABLE prefs(key TEXT);");
}
// Every column is there and reads work; only writes (an upsert on the key) cannot.
void MakeWithoutUniqueKey(const fs::path& file) {
    // SQLite rejects an upsert whose conflict column has no unique constraint. Since reads
    // succeed, checking them alone would accept this file and later writes would fail.
    RawSql(file,
           "PRAGMA application_id=1450144366; PRAGMA user_version=1;"
           "CREATE TABLE prefs(key TEXT NOT NULL, kind INTEGER NOT NULL, int_value INTEGER,"
           " float_value REAL, text_value TEXT);"
           "INSERT INTO prefs(key, kind, int_value) VALUES('k', 0, 1);");
}

// gtest finds this through the parameter's namespace and uses it in messages; without it, the
// struct would be printed as raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedStore : public PrefsStore, public ::testing::WithParamInterface<DamagedCase> {};

// Opening still succeeds, because a new store takes the damaged file's place. The old bytes must
// survive unchanged under a name built from the reason and the time, such as
// prefs.db.corrupt-20261223T064000Z, so the contents and the presence of a log are recorded before
// the open.
TEST_P(DamagedStore, IsMovedAsideWithALogLineAndTheGameStartsFromDefaults) {
    GetParam().make(file);
    const bool hadWal = fs::exists(file.string() + "-wal");
    const std::string original = ReadAll(file);
    ASSERT_FALSE(original.empty());
    DateTime::SetUtcNowOverride(kStampTicks);
    // Some helpers open the store themselves, so their log lines are dropped before the part under
    // test.
    log->Clear();

    ASSERT_TRUE(Prefs::Open(file));

    const fs::path aside =
        dir.path / (std::string("prefs.db.") + GetParam().reason + "-20261223T064000Z");
    ASSERT_TRUE(fs::exists(aside)) << log->Joined();
    EXPECT_EQ(ReadAll(aside), original);
    EXPECT_EQ(fs::exists(aside.string() + "-wal"), hadWal);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "moved it to " + aside.string())) << log->Joined();
    EXPECT_TRUE(log->Contains(file.string()));
    EXPECT_TRUE(log->Contains("starting from defaults"));
    // Some of the damaged files held a "k", so this shows that nothing was carried over.
    EXPECT_FALSE(Prefs::HasKey("k"));
    EXPECT_TRUE(Prefs::All().empty());

    Prefs::SetInt("fresh", 9);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("fresh"), 9);
    Prefs::Close();
    EXPECT_EQ(RawPragma(file, "application_id"), 0x566F726E);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStore,
    ::testing::Values(DamagedCase{"Garbage", "corrupt", MakeGarbage},
                      DamagedCase{"GarbageWithLog", "corrupt", MakeGarbageWithWal},
                      DamagedCase{"ForeignApplication", "foreign", MakeForeign},
                      DamagedCase{"ForeignTablesWithoutId", "foreign", MakeForeignWithoutId},
                      DamagedCase{"NewerSchema", "newer", MakeNewer},
                      DamagedCase{"Truncated", "corrupt", MakeTruncated},
                      DamagedCase{"TableOfAnotherShape", "corrupt", MakeWrongShape},
                      DamagedCase{"TableWithoutItsUniqueKey", "corrupt", MakeWithoutUniqueKey}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsStore, SecondDamagedStoreInTheSameSecondGetsItsOwnName) {
    DateTime::SetUtcNowOverride(kStampTicks);
    MakeGarbage(file);
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::Close();
    // The clock stands still, so this file would get the same name as the first. The suffix -1
    // keeps the earlier copy from being overwritten, which the first words of both files confirm.
    WriteAll(file, "second damaged file, also not a database");
    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_EQ(ReadAll(dir.path / "prefs.db.corrupt-20261223T064000Z").substr(0, 4), "this");
    EXPECT_EQ(ReadAll(dir.path / "prefs.db.corrupt-20261223T064000Z-1").substr(0, 6), "second");
}

TEST_F(PrefsStore, StoreThatCannotBeCreatedFallsBackToMemoryWithAnError) {
    // A regular file where the folder should be: no store can be made below it (even as root).
    WriteAll(dir.path / "blocker", "x");
    const fs::path blocked = dir.path / "blocker" / "vorn" / Prefs::kFileName;
    // False means that values will not be kept on disk, not that the store is unusable: it is open
    // in memory and takes writes.
    EXPECT_FALSE(Prefs::Open(blocked));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "in memory")) << log->Joined();
    EXPECT_TRUE(Prefs::IsOpen());
    Prefs::SetInt("k", 5);
    EXPECT_EQ(Prefs::GetInt("k"), 5);
    EXPECT_EQ(ReadAll(dir.path / "blocker"), "x");
}

TEST_F(PrefsStore, StoreInUseByAnotherProcessIsLeftAloneAndThisSessionRunsInMemory) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child opens the store, writes to it and then holds it in pause() until it is killed.
    if (child == 0) {
        Log::SetConsoleEnabled(false);
        if (!Prefs::Open(file)) _exit(3);
        Prefs::SetInt("owner", 1);
        char ready = 1;
        if (write(fds[1], &ready, 1) != 1) _exit(4);
        pause();
        _exit(0);
    }
    char ready = 0;
    // Blocks until the child's byte arrives, so the parent's attempt below happens while the store
    // is held.
    ASSERT_EQ(read(fds[0], &ready, 1), 1);

    EXPECT_FALSE(Prefs::Open(file));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "the store is in use by another process"))
        << log->Joined();
    EXPECT_FALSE(log->Contains("write-ahead"));
    EXPECT_FALSE(log->Contains("moved it to"));
    EXPECT_EQ(Prefs::Status().mode, PrefsMode::Memory);
    EXPECT_NE(Prefs::Status().notKeptReason.find("in use by another process"), std::string::npos);
    Prefs::SetInt("mine", 2);
    EXPECT_EQ(Prefs::GetInt("mine"), 2);

    kill(child, SIGKILL);
    // Waits until the child is gone and its locks are released; opening earlier could still find
    // the store in use.
    waitpid(child, nullptr, 0);
    close(fds[0]);
    close(fds[1]);
    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_EQ(Prefs::GetInt("owner"), 1);
    // Values from the in-memory session are not merged into the file later.
    EXPECT_FALSE(Prefs::HasKey("mine"));
    for (auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos)
            << entry.path();
}

TEST_F(PrefsStore, OpenCreatesMissingFolders) {
    const fs::path deep = dir.path / "a" / "b" / Prefs::kFileName;
    ASSERT_TRUE(Prefs::Open(deep));
    Prefs::SetInt("k", 1);
    EXPECT_TRUE(fs::exists(deep));
    EXPECT_EQ(Prefs::FilePath(), deep);
}

// --- default folder --------------------------------------------------------------------------

class ScopedEnv {
public:
    // Copies the old value before changing the variable, because setenv may invalidate the pointer
    // that getenv returned. The name is kept as a pointer, so it must outlive the object, as a
    // string literal does.
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    // Empty if the variable was not set, which the destructor must restore as unset and not as an
    // empty string.
    std::optional<std::string> previous;
};

TEST(PrefsDefaultDirectory, FollowsXdgDataHomeThenHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/me");
        ScopedEnv home("HOME", "/home/me");
        EXPECT_EQ(Prefs::DefaultDirectory(), fs::path("/data/me/vorn"));
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/me");
        EXPECT_EQ(Prefs::DefaultDirectory(), fs::path("/home/me/.local/share/vorn"));
    }
    {
        // A relative XDG_DATA_HOME is invalid and ignored.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");
        ScopedEnv home("HOME", "/home/me");
        EXPECT_EQ(Prefs::DefaultDirectory(), fs::path("/home/me/.local/share/vorn"));
    }
}

// --- durability ------------------------------------------------------------------------------

// The child writes "counter" = i and "k<i>" = i for i = first, first + 1, ... and reports each
// i on the pipe only after both Set calls have returned.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int first, int reportFd) {
    Log::SetConsoleEnabled(false);
    if (!Prefs::Open(file)) _exit(3);
    for (int i = first;; ++i) {
        // The string goes in before the counter, so a stored counter of i means that "k<i>" is
        // stored as well.
        Prefs::SetString("k" + std::to_string(i), std::to_string(i));
        Prefs::SetInt("counter", i);
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
    }
}

TEST_F(PrefsStore, WritesReportedCompleteSurviveSigkillAndTheStoreOpensCleanly) {
    int next = 1;
    for (int round = 0; round < 3; ++round) {
        // An SQLite connection must not be used across a fork, so the parent lets go of the store
        // before the child opens it.
        Prefs::Close();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(file, next, fds[1]);
        }
        // The parent must give up its write end; otherwise the reads below would wait forever
        // instead of seeing end of file once the child is dead.
        close(fds[1]);
        // Let it get well into its stride (thousands of writes, past a log checkpoint), then kill
        // it mid-loop.
        int reported = 0, value = 0, count = 0;
        // The rounds wait for 1500, 2500 and 3500 reports, so the kill falls at a different point
        // each time.
        while (count < 1500 + round * 1000 && read(fds[0], &value, sizeof value) == sizeof value) {
            reported = value;
            ++count;
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The writer loops without end, so a normal exit means that opening or reporting failed;
        // its exit code tells which.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        // Reports that were in flight when it died still count: those writes had returned.
        while (read(fds[0], &value, sizeof value) == sizeof value) reported = value;
        close(fds[0]);
        ASSERT_GE(reported, next);

        log->Clear();
        ASSERT_TRUE(Prefs::Open(file));
        EXPECT_FALSE(log->Contains("moved it to")) << log->Joined();
        // The counter may be ahead of the last report, since the child can die after writing and
        // before reporting.
        EXPECT_GE(Prefs::GetInt("counter"), reported);
        for (int i = 1; i <= reported; ++i)
            ASSERT_EQ(Prefs::GetString("k" + std::to_string(i)), std::to_string(i))
                << "round " << round;
        // Continues after the stored counter, so the next round adds new keys, and the loop above,
        // which starts at 1, also rechecks those of earlier rounds.
        next = Prefs::GetInt("counter") + 1;
    }
    Prefs::Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(PrefsStore, BatchCommitsTogetherAndAKillInsideItKeepsTheOldValues) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("money", 1);
    Prefs::SetString("digest", "one");
    Prefs::Close();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        Prefs::Open(file);
        {
            Prefs::Batch batch;
            Prefs::SetInt("money", 2);
            char ready = 1;
            (void)!write(fds[1], &ready, 1);
            pause();  // killed here, between the two writes of the batch
            Prefs::SetString("digest", "two");
        }
        _exit(0);
    }
    close(fds[1]);
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fds[0]);
    ASSERT_TRUE(Prefs::Open(file));
    // Both values come from before the batch: a new money value beside the old digest would mean
    // that half a batch was committed.
    EXPECT_EQ(Prefs::GetInt("money"), 1);
    EXPECT_EQ(Prefs::GetString("digest"), "one");
    {
        // Leaving this scope normally commits both writes, with no explicit call; the reopen
        // afterwards proves that they reached the file.
        Prefs::Batch batch;
        Prefs::SetInt("money", 3);
        Prefs::SetString("digest", "three");
    }
    Reopen();
    EXPECT_EQ(Prefs::GetInt("money"), 3);
    EXPECT_EQ(Prefs::GetString("digest"), "three");
}

TEST_F(PrefsStore, BatchLeftByAnExceptionRollsBack) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("money", 1);
    try {
        // The throw destroys the batch during unwinding, and that has to undo the 2 instead of
        // committing it as a normal scope exit would.
        Prefs::Batch batch;
        Prefs::SetInt("money", 2);
        throw std::runtime_error("digest failed");
    } catch (const std::runtime_error&) {
    }
    Reopen();
    EXPECT_EQ(Prefs::GetInt("money"), 1);
}

}  // namespace
}  // namespace vorn

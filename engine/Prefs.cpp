#include "engine/Prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/Log.h"
#include "engine/Time.h"

namespace fs = std::filesystem;

namespace vorn {
namespace {

// 'Vorn' in the database header, so tools can tell our store from any other SQLite file.
constexpr int32_t kApplicationId = 0x566F726E;
constexpr int kSchemaVersion = 1;

constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " int_value INTEGER,"
    " float_value REAL,"
    " text_value TEXT"
    ") WITHOUT ROWID";

enum Statement {
    kUpsert,
    kSelect,
    kHas,
    kDelete,
    kDeleteAll,
    kSelectAll,
    kStatementCount,
};

constexpr std::array<const char*, kStatementCount> kStatementSql = {
    "INSERT INTO prefs(key, kind, int_value, float_value, text_value) VALUES(?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, int_value = excluded.int_value,"
    " float_value = excluded.float_value, text_value = excluded.text_value",
    "SELECT kind, int_value, float_value, text_value FROM prefs WHERE key = ?1",
    "SELECT 1 FROM prefs WHERE key = ?1",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "SELECT key, kind, int_value, float_value, text_value FROM prefs ORDER BY key",
};

struct Store {
    std::recursive_mutex mutex;
    sqlite3* db = nullptr;
    fs::path file;  // empty while in memory
    std::array<sqlite3_stmt*, kStatementCount> statements{};
    bool warnedUnopened = false;
    int batchDepth = 0;
    PrefsStatus status;
    bool reasonFromWrite = false;  // the not-kept reason came from a failed write, not from Open
};

Store& S() {
    static Store store;
    return store;
}

// Resets a cached statement when the scope ends, whatever path the caller takes out.
struct StatementUse {
    sqlite3_stmt* stmt;
    explicit StatementUse(sqlite3_stmt* s) : stmt(s) {}
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void FinalizeStatements(Store& s) {
    for (auto*& stmt : s.statements) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
}

void CloseDb(Store& s) {
    FinalizeStatements(s);
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

int ExecCode(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc;
}

bool Exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    return ExecCode(db, sql, error) == SQLITE_OK;
}

constexpr const char* kInUse =
    "the store is in use by another process (is the game already running?)";

bool IsBusyCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// Codes that mean the file could be read but not written: read-only file, folder or disk, a
// full disk, a write that failed.
bool IsCannotWriteCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_FULL ||
           rc == SQLITE_IOERR || rc == SQLITE_PERM || rc == SQLITE_AUTH;
}

// The cause in the player's words.
std::string CannotWriteReason(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_IOERR:
            return std::string("the disk cannot be written (") + sqlite3_errstr(rc) + ")";
        default:
            return "the save folder is read-only";
    }
}

// Runs a query that returns one value in one row; nullopt on any error.
std::optional<std::string> QueryText(sqlite3* db, const char* sql, int* rcOut = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::optional<std::string> result;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            result = text ? text : "";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    if (rcOut) *rcOut = rc;
    return result;
}

std::optional<int64_t> QueryInt(sqlite3* db, const char* sql, int* rcOut = nullptr) {
    auto text = QueryText(db, sql, rcOut);
    if (!text) return std::nullopt;
    return std::strtoll(text->c_str(), nullptr, 10);
}

bool PrepareStatements(Store& s, std::string& error) {
    for (size_t i = 0; i < kStatementCount; ++i) {
        if (sqlite3_prepare_v3(s.db, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT,
                               &s.statements[i], nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(s.db);
            return false;
        }
    }
    return true;
}

// Pragmas and schema for a connection that is known to be ours (or empty). `code` is the
// SQLite result that failed, so the caller can tell a busy or read-only store from others.
bool SetUp(sqlite3* db, bool inMemory, std::string& error, int& code) {
    code = SQLITE_OK;
    if (!inMemory) {
        // The caller has put the connection in exclusive locking mode before it read anything.
        auto mode = QueryText(db, "PRAGMA journal_mode=WAL", &code);
        if (!mode) {
            error = IsBusyCode(code) ? kInUse
                                     : std::string("cannot switch to write-ahead logging: ") +
                                           sqlite3_errstr(code);
            return false;
        }
        if (*mode != "wal") {
            // A read-only connection keeps its old mode without an error.
            code = sqlite3_db_readonly(db, "main") == 1 ? SQLITE_READONLY : SQLITE_ERROR;
            error = "cannot switch to write-ahead logging";
            return false;
        }
    }
    if ((code = ExecCode(db, "PRAGMA synchronous=NORMAL", &error)) != SQLITE_OK) return false;
    // Schema, application id and version land together, so no half-made store is ever seen.
    // It is also the first write, so a full or read-only disk shows here, not at the first Set.
    std::string script = std::string("BEGIN IMMEDIATE;") + kCreateSchema + ";" +
                         "PRAGMA application_id=" + std::to_string(kApplicationId) + ";" +
                         "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
    if ((code = ExecCode(db, script.c_str(), &error)) != SQLITE_OK) {
        Exec(db, "ROLLBACK");
        if (IsBusyCode(code)) error = kInUse;
        return false;
    }
    return true;
}

enum class Verdict { Ours, Corrupt, Foreign, Newer, Busy, Unreadable };

const char* VerdictName(Verdict v) {
    switch (v) {
        case Verdict::Corrupt:
            return "corrupt";
        case Verdict::Foreign:
            return "foreign";
        case Verdict::Newer:
            return "newer";
        default:
            return "";
    }
}

// Never blocks: the file is opened without waiting for a writer, so a FIFO that took the
// store's place after it was checked is still refused.
bool HasSqliteHeader(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    char header[16] = {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              ::read(fd, header, sizeof header) == ssize_t(sizeof header) &&
              std::memcmp(header, "SQLite format 3", 16) == 0;
    ::close(fd);
    return ok;
}

bool IsCorruptionCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}

fs::path Sidecar(const fs::path& file, const char* suffix) {
    return fs::path(file.string() + suffix);
}

// The store and its write-ahead files must be regular files (or absent): SQLite would block
// for good opening a FIFO. Names the first one that is not.
std::optional<std::string> NotARegularFile(const fs::path& file) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path p = Sidecar(file, suffix);
        std::error_code ec;
        auto st = fs::status(p, ec);
        if (ec || !fs::exists(st) || fs::is_regular_file(st)) continue;
        return fmt::format("{} is not a regular file", p.filename().string());
    }
    return std::nullopt;
}

// Looks at an open connection without changing the file. `detail` explains a verdict other
// than Ours, `code` the SQLite result behind Busy or Unreadable.
Verdict Examine(sqlite3* db, std::string& detail, int& code) {
    code = SQLITE_OK;
    Verdict verdict = Verdict::Ours;
    auto fail = [&](int rc, const char* what) {
        code = rc;
        if (IsBusyCode(rc)) {
            detail = kInUse;
            verdict = Verdict::Busy;
            return;
        }
        detail = std::string(what) + ": " + sqlite3_errstr(rc);
        verdict = IsCorruptionCode(rc) ? Verdict::Corrupt : Verdict::Unreadable;
    };
    int rc = SQLITE_OK;
    auto appId = QueryInt(db, "PRAGMA application_id", &rc);
    auto version = appId ? QueryInt(db, "PRAGMA user_version", &rc) : std::nullopt;
    auto tables = version
                      ? QueryInt(db,
                                 "SELECT count(*) FROM sqlite_schema WHERE type = 'table'"
                                 " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> 'prefs'",
                                 &rc)
                      : std::nullopt;
    if (!tables) {
        fail(rc, "reading its header failed");
    } else if (*appId != kApplicationId && (*appId != 0 || *tables > 0)) {
        detail = *appId != 0
                     ? fmt::format("it belongs to another program (application id {:#x})", *appId)
                     : std::string("it holds another program's tables");
        verdict = Verdict::Foreign;
    } else if (*version > kSchemaVersion) {
        detail = fmt::format("it was written by a newer version (schema {}, this build reads {})",
                             *version, kSchemaVersion);
        verdict = Verdict::Newer;
    } else {
        auto check = QueryText(db, "PRAGMA quick_check", &rc);
        if (!check) {
            fail(rc, "the integrity check failed");
        } else if (*check != "ok") {
            detail = "the integrity check failed: " + *check;
            verdict = Verdict::Corrupt;
        } else if (QueryInt(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'")
                       .value_or(0) > 0) {
            // Our table, but is it the shape this build reads and writes? Every statement must
            // prepare: the upsert only does when the key is unique, the reads when every column
            // is there. A damaged or hand-made table is moved aside, not run around in memory.
            for (const char* sql : kStatementSql) {
                sqlite3_stmt* probe = nullptr;
                rc = sqlite3_prepare_v2(db, sql, -1, &probe, nullptr);
                sqlite3_finalize(probe);
                if (rc == SQLITE_OK) continue;
                if (IsBusyCode(rc)) {
                    fail(rc, "");
                } else {
                    detail =
                        std::string("its table has an unexpected shape: ") + sqlite3_errmsg(db);
                    verdict = Verdict::Corrupt;
                }
                break;
            }
        }
    }
    return verdict;
}

std::string UtcStamp() {
    int64_t seconds =
        (DateTime::UtcNowTicks() - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond;
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
    return buffer;
}

// Moves the store and its write-ahead files to "<name>.<reason>-<stamp>". Returns the new path,
// or nothing when the file could not be moved (then it must not be overwritten either).
std::optional<fs::path> MoveAside(const fs::path& file, Verdict verdict) {
    std::string base = file.string() + "." + VerdictName(verdict) + "-" + UtcStamp();
    fs::path target = base;
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec) || fs::exists(Sidecar(target, "-wal"), ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    if (ec) return std::nullopt;
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = Sidecar(file, suffix);
        if (fs::exists(side, ec)) {
            std::error_code moveError;
            fs::rename(side, Sidecar(target, suffix), moveError);
            if (moveError) fs::remove(side, moveError);
        }
    }
    return target;
}

bool PrepareAll(Store& s, std::string& error) {
    if (PrepareStatements(s, error)) return true;
    FinalizeStatements(s);
    return false;
}

enum class Outcome { Opened, Busy, Damaged, CannotWrite, Failed };

struct Attempt {
    Outcome outcome = Outcome::Failed;
    Verdict verdict = Verdict::Ours;
    std::string detail;
    int code = SQLITE_OK;
};

Outcome Classify(int code) {
    if (IsBusyCode(code)) return Outcome::Busy;
    if (IsCannotWriteCode(code)) return Outcome::CannotWrite;
    return Outcome::Failed;
}

// One try at opening the file for writing. The connection takes the store in exclusive
// locking mode before it reads anything, so what it examines cannot change under it.
Attempt TryOpen(Store& s, const fs::path& file) {
    Attempt a;
    std::error_code ec;
    const bool empty = !fs::exists(file, ec) || fs::file_size(file, ec) == 0;
    if (!empty && !HasSqliteHeader(file)) {
        if (auto odd = NotARegularFile(file)) {  // it changed since it was checked
            a.detail = *odd;
            return a;
        }
        a.outcome = Outcome::Damaged;
        a.verdict = Verdict::Corrupt;
        a.detail = "it is not a database";
        return a;
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](Outcome outcome, int code, std::string detail) {
        a.outcome = outcome;
        a.code = code;
        a.detail = std::move(detail);
        sqlite3_close_v2(db);
        return a;
    };
    if (rc != SQLITE_OK) return fail(Classify(rc), rc, sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    // Waits inside one try stay short; the caller retries until its own deadline.
    sqlite3_busy_timeout(db, 100);
    // One process owns the store while it has it open: no file lock is taken or released per
    // transaction, which halves the cost of a write and of a read, and a second copy of the game
    // cannot interleave its writes with ours.
    std::string error;
    if ((rc = ExecCode(db, "PRAGMA locking_mode=EXCLUSIVE", &error)) != SQLITE_OK)
        return fail(Classify(rc), rc, error);
    // SQLite falls back to reading when the file or its folder cannot be written.
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(Outcome::CannotWrite, SQLITE_READONLY, "the file is read-only");
    if (!empty) {
        std::string detail;
        int code = SQLITE_OK;
        Verdict verdict = Examine(db, detail, code);
        if (verdict == Verdict::Busy) return fail(Outcome::Busy, code, detail);
        if (verdict == Verdict::Unreadable) return fail(Classify(code), code, detail);
        if (verdict != Verdict::Ours) {
            a.verdict = verdict;
            return fail(Outcome::Damaged, SQLITE_OK, detail);
        }
    }
    int code = SQLITE_OK;
    if (!SetUp(db, false, error, code)) return fail(Classify(code), code, error);
    s.db = db;
    if (!PrepareAll(s, error)) {
        s.db = nullptr;
        return fail(Outcome::Failed, SQLITE_ERROR, error);
    }
    a.outcome = Outcome::Opened;
    return a;
}

// "file:" URI of a path, for the query parameter below.
std::string FileUri(const fs::path& file) {
    std::error_code ec;
    std::string out = "file:";
    for (unsigned char c : fs::absolute(file, ec).string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~')
            out += char(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// A connection that reads the store without writing anything next to it. With a write-ahead
// log left behind (a crash), both files are copied to a private folder so the log's last
// writes are read too; otherwise the file is read as immutable (no locks, no side files).
sqlite3* OpenReadSource(const fs::path& file, fs::path& copyDir, std::string& error) {
    std::error_code ec;
    const fs::path wal = Sidecar(file, "-wal");
    if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0 && !ec) {
        std::string pattern = (fs::temp_directory_path(ec) / "vorn-store-XXXXXX").string();
        if (!ec && mkdtemp(pattern.data())) {
            copyDir = pattern;
            const fs::path copy = copyDir / Prefs::kFileName;
            std::error_code copyError;
            fs::copy_file(file, copy, copyError);
            if (!copyError) fs::copy_file(wal, Sidecar(copy, "-wal"), copyError);
            sqlite3* db = nullptr;
            if (!copyError &&
                sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                nullptr) == SQLITE_OK) {
                sqlite3_extended_result_codes(db, 1);
                return db;
            }
            sqlite3_close_v2(db);
        }
        Log::Warning(
            "Preference store {}: its write-ahead log cannot be copied, so its last writes are not "
            "read",
            file.string());
    }
    sqlite3* db = nullptr;
    const std::string uri = FileUri(file) + "?immutable=1";
    int rc = sqlite3_open_v2(uri.c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

bool OpenMemoryConnection(Store& s, std::string& error) {
    int rc =
        sqlite3_open_v2(":memory:", &s.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    int code = SQLITE_OK;
    if (rc != SQLITE_OK) {
        error = sqlite3_errstr(rc);
    } else {
        sqlite3_extended_result_codes(s.db, 1);
        if (SetUp(s.db, true, error, code) && PrepareAll(s, error)) return true;
    }
    CloseDb(s);
    return false;
}

void OpenMemoryLocked(Store& s) {
    CloseDb(s);
    std::string error;
    if (!OpenMemoryConnection(s, error))
        Log::Error("Preference store: cannot even open in memory: {}", error);
    s.file.clear();
}

// The session runs in memory from defaults; the file (if any) is left as it is.
bool FallBack(Store& s, const fs::path& file, const std::string& reason) {
    Log::Error(
        "Preference store {} cannot be opened ({}); keeping this session's values in memory only, "
        "so "
        "progress will not be kept",
        file.string(), reason);
    OpenMemoryLocked(s);
    s.status.mode = PrefsMode::Memory;
    s.status.notKeptReason = reason;
    return false;
}

// The session runs in memory on a copy of what the file holds; the file is never written.
bool OpenCopy(Store& s, const fs::path& file, const std::string& reason) {
    fs::path copyDir;
    std::string error;
    sqlite3* src = OpenReadSource(file, copyDir, error);
    auto cleanUp = [&] {
        sqlite3_close_v2(src);
        src = nullptr;
        std::error_code ec;
        if (!copyDir.empty()) fs::remove_all(copyDir, ec);
    };
    if (!src) {
        cleanUp();
        return FallBack(s, file,
                        fmt::format("{}, and it cannot be read either: {}", reason, error));
    }
    std::string detail;
    int code = SQLITE_OK;
    if (Examine(src, detail, code) != Verdict::Ours) {
        cleanUp();
        // Moving it aside needs a folder that can be written, which this one is not: it stays.
        return FallBack(s, file, fmt::format("{}, and it cannot be used: {}", reason, detail));
    }
    CloseDb(s);
    bool copied = sqlite3_open_v2(":memory:", &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                  nullptr) == SQLITE_OK;
    if (copied) {
        sqlite3_extended_result_codes(s.db, 1);
        // A copy into memory needs the source's page size.
        auto pageSize = QueryInt(src, "PRAGMA page_size").value_or(4096);
        Exec(s.db, fmt::format("PRAGMA page_size={}", pageSize).c_str());
        sqlite3_backup* backup = sqlite3_backup_init(s.db, "main", src, "main");
        copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
        if (!copied) error = sqlite3_errmsg(s.db);
    }
    int setUpCode = SQLITE_OK;
    if (copied && !(SetUp(s.db, true, error, setUpCode) && PrepareAll(s, error))) copied = false;
    cleanUp();
    if (!copied) {
        CloseDb(s);
        return FallBack(s, file, fmt::format("{}, and reading it failed: {}", reason, error));
    }
    s.file.clear();
    s.status.mode = PrefsMode::ReadOnlyCopy;
    s.status.notKeptReason = reason;
    Log::Error(
        "Preference store {} cannot be written ({}); its values were read, but this session's "
        "progress will not be kept (the file is left as it is)",
        file.string(), reason);
    return false;
}

sqlite3_stmt* Use(Store& s, Statement which) {
    if (!s.db) {
        if (!s.warnedUnopened) {
            Log::Warning(
                "Preference store used before it was opened; keeping values in memory only");
            s.warnedUnopened = true;
        }
        OpenMemoryLocked(s);
    }
    return s.statements[which];
}

// An empty view may carry a null pointer, which SQLite would bind as NULL rather than "".
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", int(text.size()), SQLITE_STATIC);
}

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    BindText(stmt, 1, key);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

bool FillEntry(sqlite3_stmt* stmt, int first, PrefEntry& entry) {
    int kind = sqlite3_column_int(stmt, first);
    if (kind < int(PrefKind::Int) || kind > int(PrefKind::String)) return false;
    entry.kind = PrefKind(kind);
    switch (entry.kind) {
        case PrefKind::Int:
            entry.intValue = int32_t(sqlite3_column_int64(stmt, first + 1));
            break;
        case PrefKind::Float:
            if (sqlite3_column_type(stmt, first + 2) == SQLITE_NULL &&
                sqlite3_column_type(stmt, first + 1) == SQLITE_INTEGER)
                entry.floatValue =
                    std::bit_cast<float>(uint32_t(sqlite3_column_int64(stmt, first + 1)));
            else
                entry.floatValue = float(sqlite3_column_double(stmt, first + 2));
            break;
        case PrefKind::String:
            entry.stringValue = ColumnText(stmt, first + 3);
            break;
    }
    return true;
}

void Write(std::string_view key, PrefKind kind, int32_t i, float f, std::string_view text) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    sqlite3_stmt* stmt = Use(s, kUpsert);
    if (!stmt) throw PrefsError("preference store is not available");
    StatementUse use(stmt);
    BindKey(stmt, key);
    sqlite3_bind_int(stmt, 2, int(kind));
    sqlite3_bind_null(stmt, 3);
    sqlite3_bind_null(stmt, 4);
    sqlite3_bind_null(stmt, 5);
    if (kind == PrefKind::Int) sqlite3_bind_int(stmt, 3, i);
    if (kind == PrefKind::Float) {
        // SQLite turns a NaN REAL into NULL, so a NaN keeps its bit pattern in the integer column.
        if (std::isnan(f))
            sqlite3_bind_int64(stmt, 3, std::bit_cast<uint32_t>(f));
        else
            sqlite3_bind_double(stmt, 4, f);
    }
    if (kind == PrefKind::String) BindText(stmt, 5, text);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        // A disk that fills (or turns read-only) during the session: say so as at start.
        if (s.status.mode == PrefsMode::File && IsCannotWriteCode(rc) &&
            s.status.notKeptReason.empty()) {
            s.status.notKeptReason = CannotWriteReason(rc);
            s.reasonFromWrite = true;
        }
        throw PrefsError(fmt::format("cannot store \"{}\": {}", key, sqlite3_errmsg(s.db)));
    }
    if (s.reasonFromWrite) {
        s.status.notKeptReason.clear();
        s.reasonFromWrite = false;
    }
}

std::optional<PrefEntry> Read(std::string_view key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    sqlite3_stmt* stmt = Use(s, kSelect);
    if (!stmt) return std::nullopt;
    StatementUse use(stmt);
    BindKey(stmt, key);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        PrefEntry entry;
        entry.key = std::string(key);
        if (FillEntry(stmt, 0, entry)) return entry;
        return std::nullopt;
    }
    if (rc != SQLITE_DONE)
        Log::Error("Preference store: cannot read \"{}\": {}", key, sqlite3_errmsg(s.db));
    return std::nullopt;
}

}  // namespace

bool Prefs::Open(const fs::path& file) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    CloseDb(s);
    s.warnedUnopened = false;
    s.status = {};
    s.reasonFromWrite = false;

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec)
        return FallBack(s, file,
                        fmt::format("the save folder {} cannot be created: {}",
                                    file.parent_path().string(), ec.message()));
    if (auto odd = NotARegularFile(file)) return FallBack(s, file, *odd);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMilliseconds);
    for (int movedAside = 0;;) {
        Attempt a = TryOpen(s, file);
        switch (a.outcome) {
            case Outcome::Opened:
                s.file = file;
                s.status.mode = PrefsMode::File;
                Log::Info("Preference store: {}", file.string());
                return true;
            case Outcome::Busy:
                // vorn-save holds it for a moment; another copy of the game for good.
                if (std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                    continue;
                }
                return FallBack(s, file, kInUse);
            case Outcome::Damaged:
                if (movedAside++ == 0) {
                    if (auto moved = MoveAside(file, a.verdict)) {
                        Log::Error(
                            "Preference store {} could not be used ({}); moved it to {} and "
                            "starting "
                            "from defaults",
                            file.string(), a.detail, moved->string());
                        s.status.movedAside = *moved;
                        s.status.movedBecause = a.detail;
                        continue;
                    }
                }
                return FallBack(s, file,
                                fmt::format("{} and it could not be moved aside", a.detail));
            case Outcome::CannotWrite:
                return OpenCopy(s, file, CannotWriteReason(a.code));
            case Outcome::Failed:
                return FallBack(s, file, a.detail);
        }
    }
}

PrefsStatus Prefs::Status() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.status;
}

void Prefs::OpenInMemory() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    OpenMemoryLocked(s);
    s.status = {};
    s.reasonFromWrite = false;
}

void Prefs::Close() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    CloseDb(s);
    s.file.clear();
    s.status = {};
    s.reasonFromWrite = false;
}

bool Prefs::IsOpen() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.db != nullptr;
}

fs::path Prefs::FilePath() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.file;
}

fs::path Prefs::DefaultDirectory() {
    // XDG: a relative $XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "vorn";
    fs::path home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = fs::current_path();
    }
    return home / ".local" / "share" / "vorn";
}

void Prefs::SetInt(std::string_view key, int32_t value) {
    Write(key, PrefKind::Int, value, 0, {});
}
void Prefs::SetFloat(std::string_view key, float value) {
    Write(key, PrefKind::Float, 0, value, {});
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Write(key, PrefKind::String, 0, 0, value);
}

int32_t Prefs::GetInt(std::string_view key, int32_t defaultValue) {
    auto e = Read(key);
    return e && e->kind == PrefKind::Int ? e->intValue : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
    auto e = Read(key);
    return e && e->kind == PrefKind::Float ? e->floatValue : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto e = Read(key);
    return e && e->kind == PrefKind::String ? std::move(e->stringValue) : std::string(defaultValue);
}

bool Prefs::HasKey(std::string_view key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    sqlite3_stmt* stmt = Use(s, kHas);
    if (!stmt) return false;
    StatementUse use(stmt);
    BindKey(stmt, key);
    return sqlite3_step(stmt) == SQLITE_ROW;
}

bool Prefs::DeleteKey(std::string_view key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    sqlite3_stmt* stmt = Use(s, kDelete);
    if (!stmt) return false;
    StatementUse use(stmt);
    BindKey(stmt, key);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        Log::Error("Preference store: cannot delete \"{}\": {}", key, sqlite3_errmsg(s.db));
        return false;
    }
    return sqlite3_changes(s.db) > 0;
}

void Prefs::DeleteAll() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    sqlite3_stmt* stmt = Use(s, kDeleteAll);
    if (!stmt) return;
    StatementUse use(stmt);
    if (sqlite3_step(stmt) != SQLITE_DONE)
        Log::Error("Preference store: cannot delete all keys: {}", sqlite3_errmsg(s.db));
}

std::optional<PrefEntry> Prefs::Find(std::string_view key) {
    return Read(key);
}

std::vector<PrefEntry> Prefs::All() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    std::vector<PrefEntry> out;
    sqlite3_stmt* stmt = Use(s, kSelectAll);
    if (!stmt) return out;
    StatementUse use(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        PrefEntry entry;
        entry.key = ColumnText(stmt, 0);
        if (FillEntry(stmt, 1, entry)) out.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE)
        Log::Error("Preference store: cannot list keys: {}", sqlite3_errmsg(s.db));
    return out;
}

Prefs::Batch::Batch() : exceptionsAtStart(std::uncaught_exceptions()) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (s.batchDepth++ == 0 && s.db) {
        std::string error;
        if (!Exec(s.db, "BEGIN IMMEDIATE", &error))
            Log::Error("Preference store: cannot begin a batch: {}", error);
    }
}

Prefs::Batch::~Batch() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (--s.batchDepth == 0 && s.db && !sqlite3_get_autocommit(s.db)) {
        std::string error;
        if (std::uncaught_exceptions() > exceptionsAtStart) {
            Exec(s.db, "ROLLBACK");
        } else if (!Exec(s.db, "COMMIT", &error)) {
            Log::Error("Preference store: cannot commit a batch: {}", error);
            Exec(s.db, "ROLLBACK");
        }
    }
}

}  // namespace vorn

#include <exception>
#include "engine/Prefs.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <system_error>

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

bool Exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc == SQLITE_OK;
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

// Pragmas and schema for a connection that is known to be ours (or empty).
bool SetUp(sqlite3* db, bool inMemory, std::string& error) {
    sqlite3_busy_timeout(db, 2000);
    if (!inMemory) {
        // One process owns the store while it has it open: no file lock is taken or released
        // per transaction, which halves the cost of a write and of a read, and a second copy of
        // the game cannot interleave its writes with ours (it keeps its session in memory).
        Exec(db, "PRAGMA locking_mode=EXCLUSIVE");
        auto mode = QueryText(db, "PRAGMA journal_mode=WAL");
        if (!mode || *mode != "wal") {
            error = "cannot switch to write-ahead logging";
            return false;
        }
    }
    if (!Exec(db, "PRAGMA synchronous=NORMAL", &error)) return false;
    // Schema, application id and version land together, so no half-made store is ever seen.
    std::string script = std::string("BEGIN IMMEDIATE;") + kCreateSchema + ";" +
                         "PRAGMA application_id=" + std::to_string(kApplicationId) + ";" +
                         "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
    if (!Exec(db, script.c_str(), &error)) {
        Exec(db, "ROLLBACK");
        return false;
    }
    return true;
}

enum class Verdict { Ours, Corrupt, Foreign, Newer, Unreadable };

const char* VerdictName(Verdict v) {
    switch (v) {
        case Verdict::Corrupt: return "corrupt";
        case Verdict::Foreign: return "foreign";
        case Verdict::Newer: return "newer";
        default: return "";
    }
}

bool HasSqliteHeader(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    return in.gcount() == 16 && std::memcmp(header, "SQLite format 3", 16) == 0;
}

bool IsCorruptionCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}

// Looks at an existing file without changing it. `detail` explains a verdict other than Ours.
Verdict Examine(const fs::path& file, std::string& detail) {
    std::error_code ec;
    if (fs::file_size(file, ec) == 0 && !ec) return Verdict::Ours;  // an empty file is an empty db
    if (!HasSqliteHeader(file)) {
        detail = "it is not a database";
        return Verdict::Corrupt;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        detail = sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return IsCorruptionCode(rc) ? Verdict::Corrupt : Verdict::Unreadable;
    }
    sqlite3_busy_timeout(db, 2000);
    Verdict verdict = Verdict::Ours;
    auto fail = [&](int code, const char* what) {
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) {
            detail = "it is in use by another process (is the game already running?)";
            verdict = Verdict::Unreadable;
            return;
        }
        detail = std::string(what) + ": " + sqlite3_errstr(code);
        verdict = IsCorruptionCode(code) ? Verdict::Corrupt : Verdict::Unreadable;
    };
    int code = SQLITE_OK;
    auto appId = QueryInt(db, "PRAGMA application_id", &code);
    auto version = appId ? QueryInt(db, "PRAGMA user_version", &code) : std::nullopt;
    auto tables = version ? QueryInt(db,
                                     "SELECT count(*) FROM sqlite_schema WHERE type = 'table'"
                                     " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> 'prefs'",
                                     &code)
                          : std::nullopt;
    if (!tables) {
        fail(code, "reading its header failed");
    } else if (*appId != kApplicationId && (*appId != 0 || *tables > 0)) {
        detail = *appId != 0 ? fmt::format("it belongs to another program (application id {:#x})", *appId)
                             : std::string("it holds another program's tables");
        verdict = Verdict::Foreign;
    } else if (*version > kSchemaVersion) {
        detail = fmt::format("it was written by a newer version (schema {}, this build reads {})",
                             *version, kSchemaVersion);
        verdict = Verdict::Newer;
    } else {
        auto check = QueryText(db, "PRAGMA quick_check", &code);
        if (!check) {
            fail(code, "the integrity check failed");
        } else if (*check != "ok") {
            detail = "the integrity check failed: " + *check;
            verdict = Verdict::Corrupt;
        } else if (QueryInt(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'").value_or(0) > 0) {
            // Our table, but not the shape this build reads: a damaged or hand-made file.
            sqlite3_stmt* probe = nullptr;
            if (sqlite3_prepare_v2(db, kStatementSql[kSelectAll], -1, &probe, nullptr) != SQLITE_OK) {
                detail = std::string("its table has an unexpected shape: ") + sqlite3_errmsg(db);
                verdict = Verdict::Corrupt;
            }
            sqlite3_finalize(probe);
        }
    }
    sqlite3_close_v2(db);
    return verdict;
}

std::string UtcStamp() {
    int64_t seconds = (DateTime::UtcNowTicks() - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond;
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
    return buffer;
}

fs::path Sidecar(const fs::path& file, const char* suffix) {
    return fs::path(file.string() + suffix);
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

bool OpenConnection(Store& s, const fs::path& file, std::string& error) {
    const bool inMemory = file.empty();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(inMemory ? ":memory:" : file.c_str(), &s.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errstr(rc);
        CloseDb(s);
        return false;
    }
    sqlite3_extended_result_codes(s.db, 1);
    if (!SetUp(s.db, inMemory, error) || !PrepareStatements(s, error)) {
        CloseDb(s);
        return false;
    }
    s.file = file;
    return true;
}

void OpenMemoryLocked(Store& s) {
    CloseDb(s);
    std::string error;
    if (!OpenConnection(s, {}, error)) Log::Error("Preference store: cannot even open in memory: {}", error);
    s.file.clear();
}

sqlite3_stmt* Use(Store& s, Statement which) {
    if (!s.db) {
        if (!s.warnedUnopened) {
            Log::Warning("Preference store used before it was opened; keeping values in memory only");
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

void BindKey(sqlite3_stmt* stmt, std::string_view key) { BindText(stmt, 1, key); }

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

bool FillEntry(sqlite3_stmt* stmt, int first, PrefEntry& entry) {
    int kind = sqlite3_column_int(stmt, first);
    if (kind < int(PrefKind::Int) || kind > int(PrefKind::String)) return false;
    entry.kind = PrefKind(kind);
    switch (entry.kind) {
        case PrefKind::Int: entry.intValue = int32_t(sqlite3_column_int64(stmt, first + 1)); break;
        case PrefKind::Float:
            if (sqlite3_column_type(stmt, first + 2) == SQLITE_NULL &&
                sqlite3_column_type(stmt, first + 1) == SQLITE_INTEGER)
                entry.floatValue = std::bit_cast<float>(uint32_t(sqlite3_column_int64(stmt, first + 1)));
            else
                entry.floatValue = float(sqlite3_column_double(stmt, first + 2));
            break;
        case PrefKind::String: entry.stringValue = ColumnText(stmt, first + 3); break;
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
    if (rc != SQLITE_DONE)
        throw PrefsError(fmt::format("cannot store \"{}\": {}", key, sqlite3_errmsg(s.db)));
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
    if (rc != SQLITE_DONE) Log::Error("Preference store: cannot read \"{}\": {}", key, sqlite3_errmsg(s.db));
    return std::nullopt;
}

}  // namespace

bool Prefs::Open(const fs::path& file) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    CloseDb(s);
    s.warnedUnopened = false;

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::string error;
    if (ec) {
        error = fmt::format("cannot create folder {}: {}", file.parent_path().string(), ec.message());
    } else {
        bool exists = fs::exists(file, ec);
        Verdict verdict = Verdict::Ours;
        std::string detail;
        if (exists) verdict = Examine(file, detail);
        if (verdict == Verdict::Unreadable) {
            error = detail;
        } else if (verdict != Verdict::Ours) {
            if (auto moved = MoveAside(file, verdict)) {
                Log::Error("Preference store {} could not be used ({}); moved it to {} and starting from defaults",
                           file.string(), detail, moved->string());
            } else {
                error = fmt::format("{} and it could not be moved aside", detail);
            }
        }
        if (error.empty() && OpenConnection(s, file, error)) {
            Log::Info("Preference store: {}", file.string());
            return true;
        }
    }
    Log::Error("Preference store {} cannot be opened ({}); keeping this session's values in memory only",
               file.string(), error);
    OpenMemoryLocked(s);
    return false;
}

void Prefs::OpenInMemory() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    OpenMemoryLocked(s);
}

void Prefs::Close() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    CloseDb(s);
    s.file.clear();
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

void Prefs::SetInt(std::string_view key, int32_t value) { Write(key, PrefKind::Int, value, 0, {}); }
void Prefs::SetFloat(std::string_view key, float value) { Write(key, PrefKind::Float, 0, value, {}); }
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

void Prefs::DeleteKey(std::string_view key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    sqlite3_stmt* stmt = Use(s, kDelete);
    if (!stmt) return;
    StatementUse use(stmt);
    BindKey(stmt, key);
    if (sqlite3_step(stmt) != SQLITE_DONE)
        Log::Error("Preference store: cannot delete \"{}\": {}", key, sqlite3_errmsg(s.db));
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

std::optional<PrefEntry> Prefs::Find(std::string_view key) { return Read(key); }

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
    if (rc != SQLITE_DONE) Log::Error("Preference store: cannot list keys: {}", sqlite3_errmsg(s.db));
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

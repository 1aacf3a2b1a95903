#pragma once
// The platform's key-value preference store: 32-bit integers, 32-bit floats and texts by key.
//
// Durability rule: a value is durable once the call that wrote it has returned. Every write is
// its own SQLite transaction in WAL mode with synchronous=NORMAL, so a process killed with
// SIGKILL right after a Set* call returns keeps that value, and the file is never left corrupt.
// (Power loss may drop the last few commits, never corrupt the store.)
//
// A store that cannot be opened (corrupt file, foreign file, newer schema, a table of another
// shape) is moved aside as "<name>.<reason>-<UTC stamp>", the log says where it went, and the
// game starts from defaults.
//
// A store that can be read but not written (read-only or full disk) is read into memory and the
// file is left as it is; one held by another process is waited for briefly, then left alone;
// anything but a regular file is never opened. In each case Status() says why this session's
// progress will not be kept, so the game can tell the player.
//
// Like the phone store it stands in for, a key holds one kind at a time; reading it as another
// kind reads the default.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum class PrefKind { Int = 0, Float = 1, String = 2 };

enum class PrefsMode {
    File,          // the store file: every write is kept
    ReadOnlyCopy,  // what the file holds, read into memory; writes last this session only
    Memory,        // defaults in memory (on purpose, or because the file cannot be used)
};

struct PrefsStatus {
    PrefsMode mode = PrefsMode::Memory;
    // Why this session's writes will not be kept, for the log and the player ("the disk is
    // full"); empty when they are, or when memory was asked for.
    std::string notKeptReason;
    // Where the last Open moved an unusable store, and why.
    std::optional<std::filesystem::path> movedAside;
    std::string movedBecause;
    bool persistent() const { return mode == PrefsMode::File && notKeptReason.empty(); }
};

struct PrefEntry {
    std::string key;
    PrefKind kind;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class Prefs {
public:
    // Opens (or creates) the store file. Called by the app at start; tests point it at a temp dir.
    // True when the file is open for writing; otherwise Status() says what this session has.
    static bool Open(const std::filesystem::path& file);
    static PrefsStatus Status();
    // How long Open waits for a store another process holds.
    static constexpr int kLockWaitMilliseconds = 2000;
    // Switches to a store held in memory only (tests, tools with saving off).
    static void OpenInMemory();
    static void Close();
    static bool IsOpen();
    static std::filesystem::path FilePath();
    // The XDG data folder, "vorn" below it ($XDG_DATA_HOME or ~/.local/share).
    static std::filesystem::path DefaultDirectory();
    static constexpr const char* kFileName = "prefs.db";

    // Setters throw PrefsError when the store refuses the write (disk full, read-only file),
    // as the phone store raises; ExtendedPrefs turns that into a false result.
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static bool HasKey(std::string_view key);
    // True when the key was there and is gone.
    static bool DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes are already durable; kept for callers that expect an explicit flush.
    static void Save() {}

    // Writes made while a Batch lives commit together when the outermost one ends: all of them
    // or none survive a crash (a balance and its digest, say). Durable once it has ended.
    // A batch left by an exception rolls back.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        int exceptionsAtStart;
    };

    static std::optional<PrefEntry> Find(std::string_view key);
    static std::vector<PrefEntry> All();
};

struct PrefsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace vorn

#pragma once
// Game events for our own statistics: a named event with text fields, appended as one JSON line
// ({"t":"2026-12-24T13:48:11Z","event":"Unlock car color","material":"Red"}) to
// "analytics.jsonl" in the data folder.
//
// A frame never waits for the disk: Report() only queues the line, and a writer thread of the
// running engine appends it. When the file passes maxFileBytes it becomes "analytics.1.jsonl"
// (the older ones move up, the oldest past keptFiles is dropped). A full queue drops the event; a
// folder or file that cannot be written logs once and drops events until the engine restarts.
// Off while the preference "Analytics" is 0 (on by default).
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vorn {

class Analytics {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;
    static constexpr const char* ENABLED_KEY = "Analytics";
    static constexpr const char* FILE_NAME = "analytics.jsonl";

    struct Settings {
        std::filesystem::path folder;  // empty: the data folder of the preference store
        size_t maxFileBytes = size_t(1) << 20;
        int keptFiles = 3;  // analytics.jsonl plus the rotated ones
        size_t maxQueued = 1024;
    };

    // Queues the event on the running engine's writer; nothing without an engine or when off.
    static void Report(std::string_view event, const Fields& fields = {});
    static bool Enabled();
    static void SetEnabled(bool on);
    // Takes effect for the running engine's writer (tests, other folders).
    static void Configure(const Settings& settings);
    // Waits until every queued line is on disk (tests, shutdown).
    static void Flush();

    // One line of the file, without its line break.
    static std::string FormatLine(std::string_view event, const Fields& fields, int64_t utcTicks);

    // The writer service (one per engine).
    class Writer {
    public:
        Writer();
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        void Configure(const Settings& settings);
        void Push(std::string line);
        void Flush();
        size_t dropped() const;

    private:
        void Run();
        bool Append(const std::vector<std::string>& lines, const Settings& s);
        void Rotate(const Settings& s);
        void ReportFailure();

        mutable std::mutex mutex;
        std::condition_variable wake, idle;
        std::deque<std::string> queue;
        Settings settings;
        bool stopping = false;
        bool writing = false;
        bool broken = false;
        size_t droppedCount = 0;
        std::string failure;  // set by the writer thread, logged once by the main thread
        bool failureLogged = false;
        std::thread thread;
    };
};

}  // namespace vorn

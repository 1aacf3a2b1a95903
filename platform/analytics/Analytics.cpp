/*
 * Writes game events as JSON lines to a size-limited set of files without making the caller wait
 * for the disk. Report formats the line on the calling thread and Push queues it; the writer's own
 * thread, in Run, takes the queue in batches and passes them to Append, which calls Rotate when
 * the file is full. One mutex guards the queue, the settings and the failure state. A write
 * failure stops further writing until Configure is called, and is logged from the next Push or
 * Flush.
 */
#include "platform/analytics/Analytics.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"

namespace vorn {
namespace fs = std::filesystem;

namespace {

Analytics::Writer* RunningWriter() {
    Engine* engine = Engine::Current();
    return engine ? &engine->Service<Analytics::Writer>() : nullptr;
}

// Number 0 is the live file; higher numbers are older, so 2 gives analytics.2.jsonl.
fs::path RotatedName(const fs::path& folder, int n) {
    if (n == 0) return folder / Analytics::FILE_NAME;
    return folder / fmt::format("analytics.{}.jsonl", n);
}

}  // namespace

bool Analytics::Enabled() {
    return Prefs::GetInt(ENABLED_KEY, 1) != 0;
}

void Analytics::SetEnabled(bool on) {
    Prefs::SetInt(ENABLED_KEY, on ? 1 : 0);
}

void Analytics::Report(std::string_view event, const Fields& fields) {
    if (event.empty() || !Enabled()) return;
    if (Writer* w = RunningWriter()) w->Push(FormatLine(event, fields, DateTime::UtcNowTicks()));
}

void Analytics::Configure(const Settings& settings) {
    if (Writer* w = RunningWriter()) w->Configure(settings);
}

void Analytics::Flush() {
    // Find, so that a flush does nothing when no writer exists yet.
    if (Engine* engine = Engine::Current())
        if (Writer* w = engine->services().Find<Writer>()) w->Flush();
}

// Builds one line, with the time and event first and the fields after them. Fields named "t" or
// "event" are skipped so they can't overwrite those two. An event "race" at Unix second 0 without
// fields gives {"t":"1970-01-01T00:00:00Z","event":"race"}.
std::string Analytics::FormatLine(std::string_view event, const Fields& fields, int64_t ticks) {
    using namespace std::chrono;
    // Whole seconds: the integer division drops the fraction.
    const int64_t unixSeconds = (ticks - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond;
    const sys_seconds when{seconds(unixSeconds)};
    // Field values come from the game's data (material names, car ids): the JSON writer escapes
    // them, and text that is not UTF-8 is replaced rather than failing the whole line.
    nlohmann::ordered_json line;
    line["t"] = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", when);
    line["event"] = std::string(event);
    for (const auto& [key, value] : fields)
        if (key != "t" && key != "event") line[key] = value;
    // Indent -1 puts everything on one line, and line breaks inside values are escaped, so one
    // event stays one line.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {
// The data folder is where the preference store lives; an in-memory store (tests, tools) has
// none, and events go nowhere until a folder is configured.
fs::path DataFolder() {
    const fs::path prefs = Prefs::FilePath();
    return prefs.empty() ? fs::path() : prefs.parent_path();
}
}  // namespace

Analytics::Writer::Writer() {
    settings.folder = DataFolder();
    // Started last, when the members and the folder that Run reads are set.
    thread = std::thread([this] { Run(); });
}

Analytics::Writer::~Writer() {
    {
        // Set under the lock, so Run can't miss it between testing its condition and going to
        // sleep.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    // Waits while Run writes what is still queued.
    thread.join();
}

void Analytics::Writer::Configure(const Settings& s) {
    std::lock_guard lock(mutex);
    settings = s;
    if (settings.folder.empty()) settings.folder = DataFolder();
    // Lets events through again after a failure. The count of dropped lines is kept.
    broken = false;
    failure.clear();
    failureLogged = false;
}

void Analytics::Writer::ReportFailure() {
    std::string text;
    {
        std::lock_guard lock(mutex);
        // Each failure is logged once; Configure arms the report again.
        if (failure.empty() || failureLogged) return;
        failureLogged = true;
        text = failure;
    }
    // Logged on the caller's (main) thread: the log is not the writer thread's to touch.
    Log::Error("{}", text);
}

void Analytics::Writer::Push(std::string line) {
    ReportFailure();
    {
        std::lock_guard lock(mutex);
        // Without a folder the line is discarded and not counted as dropped.
        if (settings.folder.empty()) return;
        // With maxQueued at 1000, a line that finds 1000 waiting is dropped; the caller is never
        // held up for space.
        if (broken || queue.size() >= settings.maxQueued) {
            ++droppedCount;
            return;
        }
        queue.push_back(std::move(line));
    }
    wake.notify_one();
}

void Analytics::Writer::Flush() {
    {
        std::unique_lock lock(mutex);
        // An empty queue is not enough: Run empties it before it writes, so `writing` covers the
        // batch in hand.
        idle.wait(lock, [this] { return (queue.empty() || broken) && !writing; });
    }
    ReportFailure();
}

size_t Analytics::Writer::dropped() const {
    std::lock_guard lock(mutex);
    return droppedCount;
}

void Analytics::Writer::Run() {
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        // Leaves only with an empty queue, so lines queued before the stop are still handled.
        if (queue.empty() && stopping) break;
        std::vector<std::string> lines(std::make_move_iterator(queue.begin()),
                                       std::make_move_iterator(queue.end()));
        queue.clear();
        // A copy, so the batch can be written without the lock while Push and Configure go on.
        Settings s = settings;
        writing = true;
        lock.unlock();
        const bool ok = Append(lines, s);
        lock.lock();
        writing = false;
        if (!ok) {
            droppedCount += lines.size() + queue.size();
            queue.clear();
            // Push refuses lines from here on, and Flush no longer waits for the queue.
            broken = true;
        }
        idle.notify_all();
    }
    idle.notify_all();
}

// Must be called without the mutex held, as the failure path locks it.
bool Analytics::Writer::Append(const std::vector<std::string>& lines, const Settings& s) {
    const Settings& use = s;
    std::error_code ec;
    fs::create_directories(use.folder, ec);
    const fs::path file = RotatedName(use.folder, 0);
    for (const std::string& line : lines) {
        const auto size = fs::file_size(file, ec);
        // The 1 is for the line break. With a limit of 100 and 60 bytes in the file, a line of 39
        // still fits and one of 40 rotates first. An empty file is not rotated, so an overlong
        // line is written anyway.
        if (!ec && size + line.size() + 1 > use.maxFileBytes && size > 0) Rotate(use);
        // Opened anew for each line, because Rotate may just have moved the file away.
        std::ofstream out(file, std::ios::app | std::ios::binary);
        out << line << '\n';
        out.flush();
        if (!out) {
            std::lock_guard lock(mutex);
            failure = fmt::format("Analytics: cannot write {}; events are dropped from now on",
                                  file.string());
            return false;
        }
    }
    return true;
}

void Analytics::Writer::Rotate(const Settings& s) {
    std::error_code ec;
    // The live file counts as one of the kept files, and values below 1 act as 1.
    const int kept = std::max(1, s.keptFiles);
    fs::remove(RotatedName(s.folder, kept - 1), ec);
    // Goes from oldest to newest so each target name is free. With three kept, file 2 is removed,
    // 1 becomes 2 and the live file becomes 1.
    for (int n = kept - 2; n >= 0; --n) {
        const fs::path from = RotatedName(s.folder, n);
        if (fs::exists(from, ec)) fs::rename(from, RotatedName(s.folder, n + 1), ec);
    }
    // A single kept file starts again empty.
    if (kept == 1) fs::remove(RotatedName(s.folder, 0), ec);
}

}  // namespace vorn

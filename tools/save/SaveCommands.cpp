/*
 * Runs the save tool's command line. Commands add themselves to a registry during static
 * initialisation; Run then builds one subcommand from each entry, and the chosen command does its
 * work from a callback inside the parse. The commands share a Context that carries the folder, the
 * output streams and the exit code, and they use it to open the store and report failures.
 */
#include "tools/save/SaveCommands.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

namespace vorn::save {
namespace {

struct Registered {
    std::string name;
    std::string description;
    CommandSetup setup;
};

// A function-local static is built on first use, so a command in another file can register before
// this file's own globals are initialised.
std::vector<Registered>& Registry() {
    static std::vector<Registered> commands;
    return commands;
}

}  // namespace

// The result exists so that a namespace-scope constant can be initialised by the call.
bool RegisterCommand(std::string name, std::string description, CommandSetup setup) {
    Registry().push_back({std::move(name), std::move(description), std::move(setup)});
    return true;
}

fs::path Context::StoreFile() const {
    return dir / Prefs::kFileName;
}

// This only records the failure; the caller still has to return. A later call replaces the exit
// code.
void Context::Fail(int code, const std::string& message) {
    err << message << "\n";
    exitCode = code;
}

bool Context::OpenStore(bool mustExist, bool forWriting) {
    const fs::path file = StoreFile();
    std::error_code ec;
    // symlink_status: a FIFO or a folder named like the store still "exists" here.
    if (mustExist && !fs::exists(fs::symlink_status(file, ec))) {
        Fail(EXIT_NOT_FOUND, "No save store at " + file.string());
        return false;
    }
    const bool opened = Prefs::Open(file);
    const PrefsStatus status = Prefs::Status();
    if (status.movedAside) {
        const std::string note =
            fmt::format("The save store at {} could not be used ({}); it was moved to {}",
                        file.string(), status.movedBecause, status.movedAside->string());
        // When the caller needs existing data, a fresh store in place of the damaged one counts as
        // failure, even if it opened.
        if (mustExist) {
            Fail(EXIT_NOT_FOUND, note + " and nothing could be read from it");
            return false;
        }
        err << note << " and a new store was started\n";
    }
    if (opened) return true;
    // A read-only copy is good enough for reading, but a caller that wants to write gets the
    // failure below.
    if (status.mode == PrefsMode::ReadOnlyCopy && !forWriting) {
        err << fmt::format("Reading the save store at {} only: {}\n", file.string(),
                           status.notKeptReason);
        return true;
    }
    Fail(EXIT_NOT_FOUND,
         fmt::format("Cannot open the save store at {}: {}", file.string(),
                     status.notKeptReason.empty() ? "unknown error" : status.notKeptReason));
    return false;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app("Inspects and repairs a Vorn save store", "vorn-save");
    Context context{Prefs::DefaultDirectory(), out, err};
    app.add_option_function<std::string>(
        "--dir", [&context](const std::string& dir) { context.dir = dir; },
        "Folder holding the store (default: " + context.dir.string() + ")");
    app.require_subcommand(1);

    // Stable help order whatever order the files registered in.
    std::vector<Registered> commands = Registry();
    std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (auto& command : commands)
        command.setup(*app.add_subcommand(command.name, command.description), context);

    std::vector<const char*> argv;
    // The pointers borrow from args, which outlives the parse. CLI11 takes the first entry as the
    // program name, so args must include it.
    for (auto& a : args) argv.push_back(a.c_str());
    // Only problems reach the console; the tool reports its own results.
    Log::SetConsoleLevel(LogLevel::Warning);
    try {
        app.parse(int(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        Prefs::Close();
        return app.exit(e, out, err);
    }
    Prefs::Close();
    return context.exitCode;
}

}  // namespace vorn::save

#include "tools/save/SaveCommands.h"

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

std::vector<Registered>& Registry() {
    static std::vector<Registered> commands;
    return commands;
}

}  // namespace

bool RegisterCommand(std::string name, std::string description, CommandSetup setup) {
    Registry().push_back({std::move(name), std::move(description), std::move(setup)});
    return true;
}

fs::path Context::StoreFile() const { return dir / Prefs::kFileName; }

void Context::Fail(int code, const std::string& message) {
    err << message << "\n";
    exitCode = code;
}

bool Context::OpenStore(bool mustExist) {
    const fs::path file = StoreFile();
    std::error_code ec;
    if (mustExist && !fs::exists(file, ec)) {
        Fail(EXIT_NOT_FOUND, "No save store at " + file.string());
        return false;
    }
    if (!Prefs::Open(file)) {
        Fail(EXIT_NOT_FOUND, "Cannot open the save store at " + file.string());
        return false;
    }
    return true;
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
    for (auto& command : commands) command.setup(*app.add_subcommand(command.name, command.description), context);

    std::vector<const char*> argv;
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

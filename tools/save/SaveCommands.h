#pragma once
// vorn-save: inspects and repairs a save store.
//
// Each subcommand lives in its own file and registers itself at start-up:
//
//   static const bool registered = save::RegisterCommand(
//       "tuning", "Shows a car's tuning state",
//       [](CLI::App& command, save::Context& context) {
//           auto* car = std::make_shared<std::string>();   // options outlive this call
//           command.add_option("CAR", *car)->required();
//           command.callback([&context, car] {
//               if (!context.OpenStore(true)) return;
//               ...print to context.out, set context.exitCode on failure...
//           });
//       });
//
// Adding a command is adding a .cpp file to tools/save/; main.cpp never changes.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace vorn::save {

// Exit codes: 0 success, 1 the store or the value is not what was asked for (missing store,
// absent key, wrong kind, corrupt value), 2 a malformed argument; CLI11 keeps its own codes for
// usage errors.
constexpr int EXIT_NOT_FOUND = 1;
constexpr int EXIT_MALFORMED = 2;

struct Context {
    std::filesystem::path dir;  // --dir, or the game's data folder
    std::ostream& out;
    std::ostream& err;
    int exitCode = 0;

    std::filesystem::path StoreFile() const;
    // Opens the store in dir. With mustExist, a folder without a store is reported (exit 1) and
    // left as it is, and so is a store that had to be moved aside (nothing of it can be read).
    // A store that can be read but not written serves readers (with a note on err), not
    // writers. False (with the reason printed, exit 1) when the store cannot be used.
    bool OpenStore(bool mustExist, bool forWriting = false);
    // Prints the message to err and sets the exit code.
    void Fail(int code, const std::string& message);
};

using CommandSetup = std::function<void(CLI::App& command, Context& context)>;

// Adds a subcommand; returns true so it can initialise a static in the command's file.
bool RegisterCommand(std::string name, std::string description, CommandSetup setup);

// Runs the tool with argv-style arguments (args[0] is the program name) and returns the exit code.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vorn::save

#pragma once
// Start-up of the game process shared by the `vorn` executable, the tools and the tests.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

class Engine;

struct GameOptions {
    bool headless = false;
    int64_t frames = -1;                              // stop after this many frames (-1: no limit)
    std::filesystem::path dataDir;                    // empty: the XDG data folder
    std::optional<std::filesystem::path> screenshot;  // capture the last frame (--frames)
    std::string startScene;                           // empty: the start-up scene
    std::optional<uint32_t> seed;
    bool verbose = false;
    int windowWidth = 1280, windowHeight = 720;  // --window WxH
    bool developer = false;   // developer tools in the options (advert test buttons)
    std::string server;       // HOST[:PORT] of the room server; empty: the settings' address
    std::string onlineCheck;  // nickname: go online beside the menu and log who is there
    std::filesystem::path inputScript;  // scripted input played on the unscaled clock
    bool trace = false;                 // one state line per second of game time
    bool autopilot = false;             // the computer drives the player's car
    std::string mission;                // start this mission of Level_1 (freight, escort, ...)
    std::string online;     // nickname: the level is played online, nickname entered at once
    bool realtime = false;  // headless frames keep to the wall clock (always so online)
};

// Exit code of a command line the game refuses (an option that makes no sense, a scene that
// does not exist), before anything starts.
constexpr int EXIT_BAD_OPTION = 2;

// Reads the command line (args[0] is the program name) into options and checks them. nullopt:
// run the game; otherwise the code to exit with (0 after --help), the reason printed on err.
std::optional<int> ParseGameOptions(const std::vector<std::string>& args, GameOptions& options,
                                    std::ostream& out, std::ostream& err);
// Why the options cannot run, or nullopt when they can (ParseGameOptions and RunGame check).
std::optional<std::string> CheckGameOptions(const GameOptions& options);

// Opens the save store, registers scenes and generated content. Safe to call more than once.
void PrepareGame(const GameOptions& options);
// The menu's dialog and line saying that this session's progress will not be kept, and why
// (see StoreNotice); it lives across scenes. RunGame adds it.
void AddStoreNotice();
// Registers scenes and generated content only (tests with their own store).
void RegisterGameContent();
// Creates the engine with the desktop backend unless headless (or no display is available).
std::unique_ptr<Engine> CreateGameEngine(const GameOptions& options);
// The whole game: prepare, open the first scene, run. Returns the process exit code.
int RunGame(const GameOptions& options);

}  // namespace vorn

/*
 * Checks command-line handling at two levels. Most tests call the parser inside the test process
 * and compare its exit code, the options it filled in and its error text; the last group starts
 * the built game through a shell and checks its exit code and printed output. An empty code means
 * the options were accepted, a set one means they were refused. The tests that start the game are
 * compiled only when VORN_GAME_EXE is defined, which must hold the path of the executable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/Game.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vorn {
namespace {

struct Parsed {
    std::optional<int> code;
    GameOptions options;
    std::string err;
};

Parsed Parse(std::vector<std::string> args) {
    // Fills the place of the program name, so that the cases list only the options themselves.
    args.insert(args.begin(), "vorn");
    Parsed p;
    // Both streams are local, so nothing reaches the test's own output; only the error text is
    // kept for the checks.
    std::ostringstream out, err;
    p.code = ParseGameOptions(args, p.options, out, err);
    p.err = err.str();
    return p;
}

struct FramesCase {
    const char* text;
    std::optional<int64_t> frames;  // nullopt: refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FramesCase. Without it a failing case would be shown as raw bytes instead of its text.
void PrintTo(const FramesCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class FramesOption : public ::testing::TestWithParam<FramesCase> {};

TEST_P(FramesOption, TakesACountOrMinusOneAndRefusesTheRest) {
    auto p = Parse({"--headless", "--frames", GetParam().text});
    if (GetParam().frames) {
        EXPECT_EQ(p.code, std::nullopt) << p.err;
        EXPECT_EQ(p.options.frames, *GetParam().frames);
    } else {
        EXPECT_EQ(p.code, EXIT_BAD_OPTION);
        EXPECT_NE(p.err.find("is not a frame count: 0 or more, or -1 for no limit"),
                  std::string::npos)
            << p.err;
    }
}

// The values sit on the edges of the range: 9223372036854775807 is the largest int64_t and one
// more no longer fits, while -1 is the one negative number taken and -2 is already refused. "12x"
// and "1.5" begin with valid digits, so a parser that stops at the first odd character would
// wrongly take them.
INSTANTIATE_TEST_SUITE_P(Cases, FramesOption,
                         ::testing::Values(FramesCase{"120", 120}, FramesCase{"0", 0},
                                           FramesCase{"-1", -1},
                                           FramesCase{"9223372036854775807", INT64_MAX},
                                           FramesCase{"9223372036854775808", std::nullopt},
                                           FramesCase{"99999999999999999999", std::nullopt},
                                           FramesCase{"-2", std::nullopt},
                                           FramesCase{"-9223372036854775808", std::nullopt},
                                           FramesCase{"12x", std::nullopt},
                                           FramesCase{"1.5", std::nullopt}));

TEST(GameOptions, DataDirThatIsAFileIsRefusedAndAMissingFolderIsFine) {
    testing::TempDir dir;
    const fs::path file = dir.path / "not-a-folder";
    // The unnamed stream closes at the end of the statement, so the file is on disk before the
    // parser looks at the path.
    std::ofstream(file) << "x";
    auto p = Parse({"--data-dir", file.string()});
    EXPECT_EQ(p.code, EXIT_BAD_OPTION);
    EXPECT_NE(p.err.find("--data-dir " + file.string() + " is not a folder"), std::string::npos)
        << p.err;
    // Neither "new" nor "folder" inside it exists yet, and the path is still accepted.
    EXPECT_EQ(Parse({"--data-dir", (dir.path / "new" / "folder").string()}).code, std::nullopt);
    EXPECT_EQ(Parse({"--data-dir", dir.path.string()}).code, std::nullopt);
}

TEST(GameOptions, MissionOpensLevelOneAndAnUnknownOneIsRefusedWithTheNames) {
    auto p = Parse({"--mission", "escort", "--autopilot"});
    EXPECT_EQ(p.code, std::nullopt) << p.err;
    // No start scene was given, so this value comes from the mission option.
    EXPECT_EQ(p.options.startScene, "Level_1");
    EXPECT_EQ(p.options.mission, "escort");
    auto bad = Parse({"--mission", "heist"});
    EXPECT_EQ(bad.code, EXIT_BAD_OPTION);
    EXPECT_NE(bad.err.find("Unknown mission \"heist\"; the missions are: freight, escort, "
                           "intruder, race"),
              std::string::npos)
        << bad.err;
    // Mission and scene are both valid names on their own; it is the pair that is refused, as a
    // mission belongs to Level_1.
    auto elsewhere = Parse({"--mission", "race", "--start-scene", "Garage"});
    EXPECT_EQ(elsewhere.code, EXIT_BAD_OPTION);
}

TEST(GameOptions, UnknownStartSceneIsRefusedWithTheSceneNames) {
    auto p = Parse({"--start-scene", "Level_9"});
    EXPECT_EQ(p.code, EXIT_BAD_OPTION);
    EXPECT_NE(p.err.find("Unknown scene \"Level_9\"; the scenes are: "), std::string::npos)
        << p.err;
    // Guards the loop below, which would pass without checking anything if there were no scenes.
    ASSERT_GT(SceneManager::SceneCount(), 1);
    for (int i = 0; i < SceneManager::SceneCount(); ++i)
        EXPECT_NE(p.err.find(SceneManager::NameOf(i)), std::string::npos)
            << SceneManager::NameOf(i);
    auto known = Parse({"--start-scene", "Garage"});
    EXPECT_EQ(known.code, std::nullopt) << known.err;
    EXPECT_EQ(known.options.startScene, "Garage");
}

// --- the real executable -----------------------------------------------------------------------

#ifdef VORN_GAME_EXE

struct Run {
    int code;
    std::string output;
};

// The arguments are pasted into a shell command as they stand, so callers put single quotes around
// paths. The code is -1 when the shell can't be started or the game ends by a signal.
Run RunGameProcess(const std::string& arguments) {
    // A leak report would change the exit code of a build with AddressSanitizer, so leak detection
    // is off. The pipe carries standard output only, hence the 2>&1 that adds the error text.
    std::string cmd =
        std::string("ASAN_OPTIONS=detect_leaks=0 '") + VORN_GAME_EXE + "' " + arguments + " 2>&1";
    Run r{-1, {}};
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
    // pclose gives a wait status, not the exit code, so it has to be unpacked first.
    int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(GameProcess, RefusesADataDirThatIsAFileBeforeStarting) {
    testing::TempDir dir;
    const fs::path file = dir.path / "prefs-here";
    std::ofstream(file) << "keep me";
    auto r = RunGameProcess("--headless --frames 5 --data-dir '" + file.string() + "'");
    EXPECT_EQ(r.code, EXIT_BAD_OPTION) << r.output;
    EXPECT_NE(r.output.find("is not a folder"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Stopped after"), std::string::npos) << r.output;
    // The refused file must also keep its content.
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

TEST(GameProcess, OnlineCheckAgainstAHostThatDoesNotResolveFails) {
    testing::TempDir dir;
    // Names under .invalid are reserved and never resolve, so the failure doesn't depend on a
    // server or on the network.
    auto r = RunGameProcess(
        "--headless --frames 30 --online-check Ann --server no-such-host.invalid:27450 "
        "--data-dir '" +
        dir.path.string() + "'");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("Online check: Ann did not join a room on no-such-host.invalid:27450"),
              std::string::npos)
        << r.output;
}

TEST(GameProcess, TellsInTheLogThatProgressWillNotBeSavedWhenTheStoreIsAFifo) {
    testing::TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer comes, so a game that opened it
    // like a plain file could hang here.
    ASSERT_EQ(mkfifo((dir.path / "prefs.db").c_str(), 0600), 0);
    auto r = RunGameProcess("--headless --frames 5 --start-scene Menu --data-dir '" +
                            dir.path.string() + "'");
    // A store that can't be used is reported, yet the game runs its frames and ends normally.
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(
        r.output.find("Progress will not be saved this session: prefs.db is not a regular file"),
        std::string::npos)
        << r.output;
}

#endif

}  // namespace
}  // namespace vorn

// Two real `vorn` processes and a real vorn-server on loopback: each game goes online with the
// car and look stored in its own save store, and each logs the other's nickname, car and whole
// tuning state.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/Utilities.h"
#include "engine/Prefs.h"
#include "garage/CarTuningController.h"
#include "net/ServerProcess.h"

namespace vorn::testing {
namespace {

#if defined(VORN_SERVER_EXE) && defined(VORN_GAME_EXE)

struct Game {
    std::string nickname, car, tuning;
    std::filesystem::path dir;
    FILE* pipe = nullptr;
    std::string output;
};

// A stored look with a decal picture, as the garage saves it.
std::string StoredLook(char fill, size_t decalChars) {
    return "4|" + std::string(1, fill) + "-77|1|0.25|[True-" + std::string(decalChars, fill) +
           "==]";
}

TEST(OnlineCheck, TwoGamesMeetInOneRoomAndSeeEachOthersCarAndLook) {
    ServerProcess server(VORN_SERVER_EXE);
    ASSERT_NE(server.port, 0) << server.Output();
    auto base =
        std::filesystem::temp_directory_path() / ("vorn-online-" + std::to_string(getpid()));
    Game games[2] = {{"Ann", "sedan", StoredLook('A', 60000)},
                     {"Bob", "pickup", StoredLook('B', 90000)}};
    for (auto& g : games) {
        g.dir = base / g.nickname;
        std::filesystem::create_directories(g.dir);
        ASSERT_TRUE(Prefs::Open(g.dir / Prefs::kFileName));
        Prefs::SetString("current_car", g.car);
        Prefs::SetString(CarTuningController::TuningPrefsTagOf(g.car), g.tuning);
        Prefs::Close();
    }
    // Both start at once: two searches at the same instant must still end in one room, and
    // neither game's run waits out the other's start-up.
    for (auto& g : games) {
        std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 '") + VORN_GAME_EXE +
                          "' --headless --frames 420 --online-check " + g.nickname +
                          " --server 127.0.0.1:" + std::to_string(server.port) + " --data-dir '" +
                          g.dir.string() + "' 2>&1";
        g.pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(g.pipe, nullptr);
    }
    for (auto& g : games) {
        char buf[4096];
        while (fgets(buf, sizeof buf, g.pipe)) g.output += buf;
        EXPECT_EQ(WEXITSTATUS(pclose(g.pipe)), 0) << g.output;
    }
    for (int me = 0; me < 2; ++me) {
        const Game& other = games[1 - me];
        std::string expected = "Online check: " + games[me].nickname + " sees " + other.nickname +
                               " driving " + other.car + " with a tuning state of " +
                               std::to_string(other.tuning.size()) + " characters (md5 " +
                               Utilities::Md5Sum(other.tuning) + ")";
        EXPECT_NE(games[me].output.find(expected), std::string::npos)
            << games[me].nickname << " did not see " << other.nickname << ":\n"
            << games[me].output;
    }
    EXPECT_NE(games[0].output.find("joined room"), std::string::npos);
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
}

#endif

}  // namespace
}  // namespace vorn::testing

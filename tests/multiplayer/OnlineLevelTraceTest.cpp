// Two real headless games in the online level and a real vorn-server: one drives off with its
// high beam on, the other stands. Each starts at its own free start point, and the standing
// one's trace draws the driver's car along the driver's own path, lamps and engine included.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Math.h"
#include "net/ServerProcess.h"

namespace vorn::testing {
namespace {

#if defined(VORN_SERVER_EXE) && defined(VORN_GAME_EXE)

struct Game {
    std::string nickname, script;
    std::filesystem::path dir;
    FILE* pipe = nullptr;
    std::string output;
};

std::vector<std::string> TraceLines(const std::string& output) {
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = output.find("trace t=", at)) != std::string::npos) {
        const size_t end = output.find('\n', at);
        lines.push_back(output.substr(at, end - at));
        at = end;
    }
    return lines;
}

std::optional<Vec3> Parse(const std::string& line, const std::string& prefix) {
    std::smatch m;
    const std::regex re(prefix + "(-?[0-9.]+),(-?[0-9.]+),(-?[0-9.]+)");
    if (!std::regex_search(line, m, re)) return std::nullopt;
    return Vec3(std::stof(m[1]), std::stof(m[2]), std::stof(m[3]));
}

// The start point the game ended up on (the last one it logged).
std::string StartPoint(const std::string& output) {
    std::string last;
    const std::regex re("Online start point (\\S+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), re);
         it != std::sregex_iterator(); ++it)
        last = (*it)[1].str();
    return last;
}

// Starts a headless game in the online level with its own store and input script.
void Start(Game& g, const std::filesystem::path& base, uint16_t port, int frames) {
    g.dir = base / g.nickname;
    std::filesystem::create_directories(g.dir);
    std::ofstream(g.dir / "input.txt") << g.script;
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 '") + VORN_GAME_EXE +
                            "' --headless --start-scene Level_1 --seed 7 --trace --frames " +
                            std::to_string(frames) + " --online " + g.nickname +
                            " --server 127.0.0.1:" + std::to_string(port) + " --data-dir '" +
                            g.dir.string() + "' --input-script '" + (g.dir / "input.txt").string() +
                            "' 2>&1";
    g.pipe = popen(cmd.c_str(), "r");
}

void Finish(Game& g) {
    if (!g.pipe) return;
    char buf[4096];
    while (fgets(buf, sizeof buf, g.pipe)) g.output += buf;
    EXPECT_EQ(WEXITSTATUS(pclose(g.pipe)), 0) << g.output;
    g.pipe = nullptr;
}

TEST(OnlineLevelTrace, EachGameDrawsTheOthersCarAlongItsPathWithItsLampsAndEngine) {
    ServerProcess server(VORN_SERVER_EXE);
    ASSERT_NE(server.port, 0) << server.Output();
    auto base =
        std::filesystem::temp_directory_path() / ("vorn-online-level-" + std::to_string(getpid()));
    Game games[2] = {{"Ann", "0 click BtnDrive\n"},
                     {"Bob",
                      "0 click BtnDrive\n1 key L down\n1.1 key L up\n6 key W down\n9 key W up\n"
                      "9 key Space down\n20 key Space up\n"}};
    // Both at once with the same seed: both draw the same start point before either car is
    // there to mark it taken.
    for (auto& g : games) {
        Start(g, base, server.port, 1080);
        ASSERT_NE(g.pipe, nullptr);
    }
    for (auto& g : games) Finish(g);
    const Game& ann = games[0];
    const Game& bob = games[1];
    ASSERT_FALSE(StartPoint(ann.output).empty()) << ann.output;
    ASSERT_FALSE(StartPoint(bob.output).empty()) << bob.output;
    EXPECT_NE(StartPoint(ann.output), StartPoint(bob.output)) << "two cars on one start point";

    // Where Bob drove, by his own trace, and where Ann drew him.
    std::vector<Vec3> driven, drawn;
    bool highBeam = false, engine = false;
    for (const auto& line : TraceLines(bob.output))
        if (auto p = Parse(line, " pos=")) driven.push_back(*p);
    for (const auto& line : TraceLines(ann.output)) {
        if (auto p = Parse(line, "remotes=Bob:")) drawn.push_back(*p);
        highBeam |= line.find("remote_lamps=Bob:head:on,high:on") != std::string::npos;
        engine |= line.find("remote_sounds=Bob:engine_loop@") != std::string::npos;
    }
    ASSERT_GE(driven.size(), 4u) << bob.output;
    ASSERT_GE(drawn.size(), 4u) << ann.output;
    const float travelled = glm::length(driven.back() - driven.front());
    ASSERT_GT(travelled, 15.f) << "Bob hardly moved";
    EXPECT_GT(glm::length(drawn.back() - drawn.front()), travelled * 0.8f)
        << "Ann's copy of Bob did not follow him";
    EXPECT_LT(glm::length(drawn.back() - driven.back()), 2.f) << "the copy stopped elsewhere";
    // Every drawn place lies near Bob's path (his trace points and the lines between them).
    // When Bob joined second, his car was made on the start point Ann stands on and moved off
    // it as soon as her car showed there; until that move reached her, Ann drew him on her own
    // start point, which his trace, taken later, never shows.
    const bool bobMovedOffAnn = bob.output.find("another car arrived on ours") != std::string::npos;
    std::optional<Vec3> annAt;
    for (const auto& line : TraceLines(ann.output))
        if ((annAt = Parse(line, " pos="))) break;
    for (const Vec3& p : drawn) {
        if (bobMovedOffAnn && annAt && glm::length(p - *annAt) < 4.f) continue;
        float nearest = 1e9f;
        for (size_t i = 0; i + 1 < driven.size(); ++i) {
            const Vec3 a = driven[i], ab = driven[i + 1] - a;
            const float len2 = glm::dot(ab, ab);
            const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
            nearest = std::min(nearest, glm::length(a + t * ab - p));
        }
        EXPECT_LT(nearest, 2.f) << "drawn at " << p.x << "," << p.y << "," << p.z;
    }
    EXPECT_TRUE(highBeam) << "Bob's high beam never showed on Ann's copy";
    EXPECT_TRUE(engine) << "Bob's engine never played on Ann's copy";
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
}

TEST(OnlineLevelTrace, ALaterPlayerKeepsTheStartPointTheFirstHasDrivenOff) {
    ServerProcess server(VORN_SERVER_EXE);
    ASSERT_NE(server.port, 0) << server.Output();
    auto base =
        std::filesystem::temp_directory_path() / ("vorn-online-later-" + std::to_string(getpid()));
    // Bob leaves the start point by a dozen metres and stands; Ann comes later with the same
    // seed, so her first draw is that start point, free again, and his copy arrives on her
    // device first at the place his car was made.
    Game bob{"Bob", "0 click BtnDrive\n1 key W down\n2.8 key W up\n2.8 key S down\n3.5 key S up\n"};
    Game ann{"Ann", "0 click BtnDrive\n"};
    Start(bob, base, server.port, 960);
    ASSERT_NE(bob.pipe, nullptr);
    std::this_thread::sleep_for(std::chrono::seconds(7));
    Start(ann, base, server.port, 360);
    ASSERT_NE(ann.pipe, nullptr);
    Finish(ann);
    Finish(bob);
    EXPECT_EQ(StartPoint(bob.output), "SpawnPoint_3") << bob.output;
    EXPECT_EQ(StartPoint(ann.output), "SpawnPoint_3") << ann.output;
    EXPECT_EQ(ann.output.find("another car arrived"), std::string::npos) << ann.output;
    bool sawBob = false;
    for (const auto& line : TraceLines(ann.output))
        if (auto p = Parse(line, "remotes=Bob:"))
            sawBob |= glm::length(*p - Vec3(-2.5f, 0, 150)) > 6;
    EXPECT_TRUE(sawBob) << "Bob's copy never stood where he had driven";
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
}

#endif

}  // namespace
}  // namespace vorn::testing

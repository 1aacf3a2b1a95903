// vorn-server and vorn-bot as the processes they are, on loopback.
#include <gtest/gtest.h>

#include <cstdio>

#include "NetTestSupport.h"
#include "ServerProcess.h"

namespace vorn::testing {
namespace {

#if defined(VORN_SERVER_EXE)

// Runs the built server as a child process and judges it from outside, by a client that connects
// to it, by its printed output and by its exit status. The first test runs once for each stop
// signal, and the second lets the bot program load the server and reads its report. Without the
// macros that give the program paths, the tests are not compiled.
class ServerExecutable : public ::testing::TestWithParam<int> {};

TEST_P(ServerExecutable, ServesRoomsLogsThemAndStopsCleanlyOnSignal) {
    LogCapture log;
    ServerProcess server(VORN_SERVER_EXE);
    ASSERT_NE(server.port, 0) << server.Output();
    Recorder rec;
    NetClient client;
    client.AddListener(&rec);
    client.SetPlayerName("Ann");
    client.Connect("127.0.0.1", server.port, "1.0");
    // No fixture pumps this client, so the loop calls Service itself and gives up after 5 seconds.
    auto pumpUntil = [&](const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            client.Service();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };
    ASSERT_TRUE(pumpUntil([&] { return client.IsConnected(); }));
    client.JoinRandomOrCreateRoom(FreeRideFilter(), 5, MatchmakingMode::FILL_ROOM,
                                  FreeRideOptions(5), TEST_LOBBY);
    ASSERT_TRUE(pumpUntil([&] { return client.InRoom(); }));
    // The output is fetched again in each round, and the client is serviced meanwhile, so it is
    // still in its room when the summary is printed.
    ASSERT_TRUE(pumpUntil([&] {
        return server.Output().find("Summary: 1 rooms, 1 players (1 in rooms)") !=
               std::string::npos;
    })) << server.Output();

    // Exit status 0 shows that the signal was handled and the server ended by itself.
    EXPECT_EQ(server.Stop(GetParam()), 0) << server.Output();
    const std::string& out = server.Output();
    EXPECT_NE(out.find("'Ann' connected from 127.0.0.1:"), std::string::npos) << out;
    EXPECT_NE(out.find("'Ann' joined room"), std::string::npos) << out;
    EXPECT_NE(out.find("Room server stopped"), std::string::npos) << out;
    // The server process is gone by now; the client still has to be pumped to read the notice sent
    // before it ended.
    ASSERT_TRUE(pumpUntil([&] { return client.State() == ClientState::DISCONNECTED; }));
    EXPECT_EQ(rec.failCause, DisconnectCause::SERVER_SHUTDOWN);
}

// Each signal becomes a test of its own, named after it, so a failure shows which one was not
// handled.
INSTANTIATE_TEST_SUITE_P(Signals, ServerExecutable, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) {
                             return info.param == SIGINT ? "SIGINT" : "SIGTERM";
                         });

#if defined(VORN_BOT_EXE)
TEST(BotExecutable, RoomsStreamsAndGarbageSendersAreDropped) {
    ServerProcess server(VORN_SERVER_EXE);
    ASSERT_NE(server.port, 0);
    // Error output is joined to the report by 2>&1, so it appears in the failure messages.
    std::string command = std::string(VORN_BOT_EXE) +
                          " --server 127.0.0.1:" + std::to_string(server.port) +
                          " --clients 10 --seconds 1.5 --tuning-size 3000 --garbage 2 2>&1";
    FILE* bot = popen(command.c_str(), "r");
    ASSERT_NE(bot, nullptr);
    std::string report;
    char buf[512];
    while (fgets(buf, sizeof buf, bot)) report += buf;
    // The pipe has been read to its end before this, so the bot cannot be stuck on a full pipe.
    int status = pclose(bot);
    EXPECT_EQ(WEXITSTATUS(status), 0) << report;
    // Ten clients in two rooms fit five to a room.
    EXPECT_NE(report.find("clients 10 (10 in rooms), room joins 10, distinct rooms 2"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("garbage clients 2 dropped 2 of 2"), std::string::npos) << report;
    EXPECT_NE(report.find("unexpected disconnects 0"), std::string::npos) << report;
    EXPECT_NE(report.find("latency p50"), std::string::npos) << report;
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_NE(server.Output().find("malformed message"), std::string::npos);
}
#endif

#endif

}  // namespace
}  // namespace vorn::testing

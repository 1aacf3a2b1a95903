// vorn-bot: headless clients for load and fault runs against a room server.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "LoadBot.h"
#include "engine/Log.h"
#include "platform/net/Endpoint.h"
#include "platform/net/NetTypes.h"

int main(int argc, char** argv) {
    using namespace vorn;
    LoadBotOptions o;
    std::string server = "127.0.0.1";
    std::string reportPath;
    CLI::App app{"Vorn load bot"};
    app.add_option("--server", server, "HOST[:PORT] of the room server");
    app.add_option("--clients", o.clients, "Number of clients")->check(CLI::Range(1, 4000));
    app.add_option("--seconds", o.seconds, "Measured seconds, after everyone is in a room")
        ->check(CLI::Range(0.1, 86400.0));
    app.add_option("--rate", o.rate, "Pose sends per second per client")
        ->check(CLI::Range(0.5, 100.0));
    app.add_option("--tuning-size", o.tuningSize,
                   "Characters of tuning state each client publishes")
        ->check(CLI::Range(0, 1000000));
    app.add_option("--room-size", o.roomSize, "Players per room")->check(CLI::Range(0, 255));
    app.add_option("--map", o.map, "Map name the rooms are made for");
    app.add_option("--game-version", o.gameVersion, "Game version to connect with");
    app.add_option("--threads", o.threads, "Client threads (0: automatic)")
        ->check(CLI::Range(0, 64));
    app.add_option("--connect-rate", o.connectPerSecond, "New connections per second")
        ->check(CLI::Range(1.0, 100000.0));
    app.add_option("--garbage", o.garbageClients, "Clients that send garbage halfway through")
        ->check(CLI::Range(0, 4000));
    app.add_option("--report", reportPath, "Also write the report as JSON to this file");
    CLI11_PARSE(app, argc, argv);

    auto endpoint = Endpoint::Parse(server, net::DEFAULT_PORT);
    if (!endpoint) {
        std::cerr << "vorn-bot: '" << server << "' is not HOST[:PORT]\n";
        return 2;
    }
    o.host = endpoint->host;
    o.port = endpoint->port;
    Log::SetConsoleLevel(LogLevel::Warning);
    LoadBotReport r = RunLoadBot(o);
    std::cout << r.Text() << std::endl;
    if (!reportPath.empty()) std::ofstream(reportPath) << r.Json() << "\n";
    bool ok = r.inRooms == r.clients && r.unexpectedDisconnects == 0 && r.connectFailures == 0 &&
              r.garbageDropped == r.garbageSent;
    return ok ? 0 : 1;
}

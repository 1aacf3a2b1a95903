// vorn-bot: headless clients for load and fault runs against a room server.
#include <CLI/CLI.hpp>
#include <atomic>
#include <fstream>
#include <iostream>
#include <thread>

#include "DriveBots.h"
#include "HostileBots.h"
#include "LoadBot.h"
#include "engine/Log.h"
#include "platform/net/Endpoint.h"
#include "platform/net/NetTypes.h"

// Runs in one of two ways. With --drive it hands over to RunDriveBots and returns that result;
// otherwise it runs the load clients, with hostile peers alongside if any were asked for, and
// turns the report into the exit status. Bad options end inside CLI11_PARSE with CLI11's own code,
// and an unreadable --server gives 2.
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
    app.add_option("--churn", o.churnClients,
                   "Honest clients holding thousands of properties, changing one at a time")
        ->check(CLI::Range(0, 4000));
    app.add_option("--source-addresses", o.sourceAddresses,
                   "Honest clients send from 127.0.0.1 .. 127.0.0.N (per-address caps)")
        ->check(CLI::Range(1, 254));
    HostileOptions hostile;
    app.add_option("--silent", hostile.silent, "Connections that never say hello")
        ->check(CLI::Range(0, 4000));
    app.add_option("--half-open", hostile.halfOpen, "Handshakes that are never finished")
        ->check(CLI::Range(0, 4000));
    app.add_option("--list-flooders", hostile.flooders,
                   "Peers that ask for room lists in bulk and stop acknowledging")
        ->check(CLI::Range(0, 4000));
    app.add_option("--hoarders", hostile.hoarders,
                   "Peers that start a message of nearly a megabyte and never finish it")
        ->check(CLI::Range(0, 4000));
    // This range does not overlap the honest clients' 127.0.0.x, so anything the server counts per
    // address keeps the two groups apart.
    app.add_option("--hostile-addresses", hostile.addresses,
                   "Hostile peers send from 127.0.1.1 .. 127.0.1.N")
        ->check(CLI::Range(1, 254));
    app.add_option("--report", reportPath, "Also write the report as JSON to this file");
    bool drive = false;
    DriveBotOptions driving;
    app.add_flag("--drive", drive,
                 "Real games as bots: --clients headless games (default 3) in the online level, "
                 "their cars driven by the computer for --seconds (default 60)");
    app.add_option("--game", driving.game,
                   "The vorn executable for --drive (default: beside this)");
    app.add_option("--name-prefix", driving.prefix, "Nicknames of --drive bots: PREFIX_1, ...");
    CLI11_PARSE(app, argc, argv);

    // The port may be left out of --server, in which case net::DEFAULT_PORT stands in for it.
    auto endpoint = Endpoint::Parse(server, net::DEFAULT_PORT);
    if (!endpoint) {
        std::cerr << "vorn-bot: '" << server << "' is not HOST[:PORT]\n";
        return 2;
    }
    o.host = endpoint->host;
    o.port = endpoint->port;
    if (drive) {
        driving.host = o.host;
        driving.port = o.port;
        // Both fields already hold 10 when the option is absent, so the value alone cannot tell a
        // default from a typed 10. Asking count() gives 3 games for 60 seconds by default, while
        // an explicit --clients 10 still starts 10.
        driving.bots = app.count("--clients") ? o.clients : 3;
        driving.seconds = app.count("--seconds") ? o.seconds : 60;
        return RunDriveBots(driving);
    }
    Log::SetConsoleLevel(LogLevel::Warning);
    hostile.host = o.host;
    hostile.port = o.port;
    // The flag and the report are shared by reference with the hostile thread, so both must stay
    // alive until it is joined.
    std::atomic<bool> stopHostile{false};
    HostileReport hostileReport;
    bool anyHostile = hostile.silent + hostile.halfOpen + hostile.flooders + hostile.hoarders > 0;
    std::thread hostileThread;
    if (anyHostile) {
        hostileThread = std::thread([&] { hostileReport = RunHostileBots(hostile, stopHostile); });
        // Let the pressure build before the honest clients arrive.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    LoadBotReport r = RunLoadBot(o);
    // Set only once the load run has returned, so the hostile peers keep up their pressure for the
    // whole measurement.
    stopHostile = true;
    // The join must come before hostileReport is read, because the thread assigns it as its last
    // act. Without hostile peers no thread was started and joinable() is false.
    if (hostileThread.joinable()) hostileThread.join();
    std::cout << r.Text() << std::endl;
    if (anyHostile) std::cout << hostileReport.Text() << std::endl;
    if (!reportPath.empty()) std::ofstream(reportPath) << r.Json() << "\n";
    // Latency, lost states and the hostile report do not affect the result. With 10 clients and 9
    // in rooms the run exits with 1; with no garbage clients the last test is 0 == 0 and holds.
    bool ok = r.inRooms == r.clients && r.unexpectedDisconnects == 0 && r.connectFailures == 0 &&
              r.garbageDropped == r.garbageSent;
    return ok ? 0 : 1;
}

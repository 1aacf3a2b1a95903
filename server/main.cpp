// vorn-server: the room server for online play.
#include <CLI/CLI.hpp>
#include <atomic>
#include <cmath>
#include <csignal>

#include "engine/Log.h"
#include "platform/net/ServerHost.h"

namespace {
std::atomic<bool> stopRequested{false};
// A signal handler may do very little safely, so it only sets the flag; the shutdown work happens
// in main after Run returns.
void OnSignal(int) {
    stopRequested.store(true);
}
}  // namespace

int main(int argc, char** argv) {
    using namespace vorn;
    ServerHostConfig config;
    // The option is given in megabytes but the config holds bytes, so this local carries the
    // default in and the parsed value back out below.
    double incomingBudgetMb = config.maxBufferedIncomingBytes / (1024.0 * 1024.0);
    CLI::App app{"Vorn room server"};
    // Each option is bound to a variable that already holds its default, so an option left out
    // keeps the config's value.
    app.add_option("--bind", config.bindAddress,
                   "IPv4 address to listen on (default: all interfaces)");
    app.add_option("--port", config.port, "UDP port")->check(CLI::Range(0, 65535));
    app.add_option("--game-version", config.server.gameVersion, "Game version clients must have");
    app.add_option("--max-clients", config.maxClients, "Connections at most (up to 4095)")
        ->check(CLI::Range(1, 4095));
    app.add_option("--send-rate", config.server.sendRate, "State sends per second per room")
        ->check(CLI::Range(1.0, 100.0));
    app.add_option("--summary-seconds", config.summarySeconds,
                   "Seconds between summary lines (0: none)");
    app.add_option("--peer-timeout-ms", config.peerTimeoutMs,
                   "Silence after which a client is dropped");
    app.add_option("--rate-limit", config.server.limits.messagesPerSecond,
                   "Messages per second per client");
    app.add_option("--max-per-address", config.server.limits.maxSessionsPerAddress,
                   "Connections at most from one IP address")
        ->check(CLI::Range(1, 4095));
    app.add_option("--hello-seconds", config.server.limits.helloSeconds,
                   "Time a new connection has to say hello")
        ->check(CLI::Range(0.5, 60.0));
    app.add_option("--incoming-budget-mb", incomingBudgetMb,
                   "Server-wide megabytes for incoming messages not yet complete")
        ->check(CLI::Range(2.0, 65536.0));
    double tickStepMs = config.server.tickStepSeconds * 1000.0;
    app.add_option("--tick-step-ms", tickStepMs, "Grid of room ticks; the loop wakes once per step")
        ->check(CLI::Range(1.0, 25.0));
    // On a bad option or --help this macro prints the message and returns from main with the
    // parser's exit code.
    CLI11_PARSE(app, argc, argv);
    // These values derive from options, so they must be computed after parsing. A rate of 50
    // messages per second allows a burst of 100.
    config.server.limits.messageBurst = config.server.limits.messagesPerSecond * 2;
    config.server.tickStepSeconds = tickStepMs / 1000.0;
    config.maxBufferedIncomingBytes = static_cast<size_t>(incomingBudgetMb * 1024 * 1024);
    // The poll time is whole milliseconds, rounded up: a step of 2.5 ms polls for 3.
    config.pollMs = static_cast<int>(std::ceil(tickStepMs));

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // The handlers are installed before the host starts, so a stop request during startup is kept
    // in the flag that Run receives.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    ServerHost host(config);
    if (!host.Start()) return 1;
    host.Run(stopRequested);
    Log::Info("{}", host.SummaryLine());
    return 0;
}

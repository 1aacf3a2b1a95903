#pragma once
// Headless clients for load and fault runs: each connects, joins a free-ride room, publishes a
// tuning state, streams a moving car pose and measures how late the others' poses arrive.
#include <cstdint>
#include <string>

namespace vorn {

struct LoadBotOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    int clients = 10;
    double seconds = 10;       // measured time, after every client is in a room
    float rate = 20;           // pose sends per second per client
    size_t tuningSize = 2048;  // characters of tuning state per client
    int roomSize = 5;
    std::string map = "bot_town";
    std::string gameVersion = "1.0";
    int threads = 0;  // 0: picked from the client count
    double connectPerSecond = 400;
    double rampTimeout = 60;  // give up waiting for everyone to be in a room
    int garbageClients = 0;   // this many send garbage halfway through the measured time
    // Honest clients within every limit that still work the server hard: each holds thousands
    // of small player properties and changes one of them at churnRate.
    int churnClients = 0;
    int churnProperties = 4000;
    double churnRate = 50;
    int sourceAddresses = 1;  // honest clients send from 127.0.0.1 .. 127.0.0.N
};

struct LoadBotReport {
    int clients = 0;
    int inRooms = 0;  // at the start of the measured time
    uint64_t roomJoins = 0;
    uint64_t distinctRooms = 0;
    double seconds = 0;
    uint64_t statesSent = 0;
    uint64_t statesReceived = 0;
    uint64_t statesLost = 0;  // sequence gaps seen by receivers
    uint64_t statesStale = 0;
    uint64_t controlReceived = 0;
    double latencyP50Ms = 0, latencyP90Ms = 0, latencyP99Ms = 0, latencyMaxMs = 0;
    double downKBps = 0;      // per client, ENet payload
    double downWireKBps = 0;  // per client, with UDP and IPv4 headers
    uint64_t connectFailures = 0;
    uint64_t churnUpdates = 0;
    uint64_t unexpectedDisconnects = 0;  // among clients that sent nothing wrong
    int garbageSent = 0;
    int garbageDropped = 0;
    uint64_t statesAfterGarbage = 0;  // received by the well-behaved after the garbage went out
    std::string firstFailure;

    std::string Text() const;
    std::string Json() const;
};

LoadBotReport RunLoadBot(const LoadBotOptions& options);

}  // namespace vorn

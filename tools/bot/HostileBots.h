#pragma once
// Peers that misbehave at the transport's level, for mixed load runs: each kind keeps coming
// back after the server drops it, so the pressure lasts the whole run.
#include <atomic>
#include <cstdint>
#include <string>

namespace vorn {

struct HostileOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    int silent = 0;     // finish the handshake, never say hello
    int halfOpen = 0;   // send connection requests, never finish the handshake
    int flooders = 0;   // ask for room lists in bulk, then stop acknowledging
    int hoarders = 0;   // start a message of nearly a megabyte, then stop sending
    int addresses = 8;  // spread over 127.0.1.1 .. 127.0.1.N
};

struct HostileReport {
    uint64_t connections = 0;  // transport connections completed
    uint64_t knocks = 0;       // connection requests sent
    uint64_t dropped = 0;      // connections the server ended
    uint64_t listRequests = 0;
    uint64_t hoards = 0;
    std::string Text() const;
};

// Runs until `stop` is set.
HostileReport RunHostileBots(const HostileOptions& options, const std::atomic<bool>& stop);

}  // namespace vorn

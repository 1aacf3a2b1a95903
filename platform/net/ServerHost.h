#pragma once
// The room server on ENet: binds a UDP port, feeds the room logic and sends what it queues.
//
// The loop does not wake for every datagram. Room ticks lie on a 10 ms grid; the loop sleeps to the
// next grid point with a room due, takes everything that arrived, runs those rooms and sends once.
// Every ENet service call walks all peer slots, so waking per packet would cost more than the
// packets themselves.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/net/EnetLibrary.h"
#include "platform/net/RoomServer.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace vorn {

struct ServerHostConfig {
    std::string bindAddress = "0.0.0.0";  // all interfaces
    uint16_t port = net::DEFAULT_PORT;    // 0: any free port (see Port())
    size_t maxClients = 4000;             // ENet allows at most 4095
    uint32_t peerTimeoutMs = 10000;       // a silent peer is dropped after this long
    double summarySeconds = 5;            // 0: no summary lines
    int pollMs = 10;                      // longest sleep while rooms are open
    // ENet pings a peer this often to see it is alive. States keep no peer quiet, but ENet
    // only counts acknowledgements as signs of life, so at its default of 500 ms the pings
    // alone would be a sixth of all datagrams.
    uint32_t pingIntervalMs = 2000;
    ServerConfig server;
};

// Traffic and process figures since the host started, for the summary line and load tests.
struct ServerHostStats {
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t packetsSent = 0;
    uint64_t packetsReceived = 0;
};

class ServerHost : public ServerTransport {
public:
    explicit ServerHost(ServerHostConfig config);
    ~ServerHost() override;
    ServerHost(const ServerHost&) = delete;
    ServerHost& operator=(const ServerHost&) = delete;

    // Binds the socket; false (and a logged error) when the address cannot be used.
    bool Start();
    uint16_t Port() const { return boundPort; }
    // One round: wait up to maxWaitMs for traffic (never past the next state tick), take in
    // everything that arrived, run due ticks, send.
    void Poll(int maxWaitMs);
    // Polls until `stop` becomes true, then shuts down.
    void Run(const std::atomic<bool>& stop);
    // Tells every client, lets the goodbyes go out (at most `graceMs`), closes the socket.
    void Shutdown(uint32_t graceMs = 500);

    RoomServer& Server() { return *server; }
    const ServerHostStats& Stats();
    // One line about rooms, players and traffic since the previous call.
    std::string SummaryLine();

    // ServerTransport
    void Send(PeerId peer, std::span<const uint8_t> bytes, bool reliable) override;
    void SendMany(std::span<const PeerId> peers, std::span<const uint8_t> bytes,
                  bool reliable) override;
    void Disconnect(PeerId peer, DisconnectCause cause) override;

private:
    void Drain();
    void HandleEvent(::ENetEvent& ev);
    void CollectCounters();
    double Now() const;

    ServerHostConfig config;
    EnetLibrary enet;
    std::unique_ptr<RoomServer> server;
    ENetHost* host = nullptr;
    uint16_t boundPort = 0;
    std::unordered_map<PeerId, ENetPeer*> peers;
    PeerId nextPeerId = 1;
    ServerHostStats stats;
    double nextSummary = 0;
    // Baselines of the previous summary.
    double summaryTime = 0;
    ServerHostStats summaryStats;
    ServerStats summaryServer;
    double summaryCpu = 0;
    double startTime = 0;
};

// CPU seconds (user + system) this process has used, and its resident memory in bytes.
double ProcessCpuSeconds();
size_t ProcessResidentBytes();

}  // namespace vorn

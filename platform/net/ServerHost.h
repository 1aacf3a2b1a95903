#pragma once
// The room server on ENet: binds a UDP port, feeds the room logic and sends what it queues.
//
// The loop does not wake for every datagram. Room ticks lie on a 10 ms grid; the loop sleeps to the
// next grid point with a room due, takes everything that arrived, runs those rooms and sends once.
// Every ENet service call walks all peer slots, so waking per packet would cost more than the
// packets themselves.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/EnetLibrary.h"
#include "platform/net/RoomServer.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace vorn {

struct ServerHostConfig {
    std::string bindAddress = "0.0.0.0";  // all interfaces
    uint16_t port = net::DEFAULT_PORT;    // 0: any free port (see Port())
    size_t maxClients = 4000;             // players; ENet allows at most 4095 peers
    // Transport slots beyond maxClients, so a full server can still finish a handshake and say
    // SERVER_FULL instead of staying silent.
    size_t answerSlots = 64;
    // A transport handshake that is not completed in this time gives its slot back.
    double halfOpenSeconds = 3;
    // A peer that has this much queued and has sent nothing, not even an acknowledgement, for
    // this long is not reading: dropped long before its queue reaches the per-peer budget.
    size_t stalledQueueBytes = 256 * 1024;
    double stalledSeconds = 3;  // over the clients' ping interval
    // Server-wide bytes of incoming messages not yet complete (ENet reassembles a fragmented
    // message in a buffer of its full size from its first fragment). Past it, fragments are
    // turned away until peers finish or are dropped, the largest holders first.
    size_t maxBufferedIncomingBytes = 64 * 1024 * 1024;
    uint32_t peerTimeoutMs = 10000;  // a silent peer is dropped after this long
    double summarySeconds = 5;       // 0: no summary lines
    int pollMs = 10;                 // longest sleep while rooms are open
    double drainBudgetMs = 4;        // longest read of the socket before the rooms tick
    double drainLeadMs = 2;          // the socket is read this long before a tick too
    // ENet pings a peer this often to see it is alive. States keep no peer quiet, but ENet
    // only counts acknowledgements as signs of life, so at its default of 500 ms the pings
    // alone would be a sixth of all datagrams.
    uint32_t pingIntervalMs = 2000;
    // Free transport slots kept open above the highest one in use (see ResizeSlotWindow).
    size_t slotHeadroom = 256;
    ServerConfig server;
};

// How late ticks reach the socket after their grid point, in 0.1 ms steps up to 250 ms.
struct TickLateness {
    static constexpr int BUCKETS = 2500;
    std::vector<uint32_t> counts = std::vector<uint32_t>(BUCKETS + 1, 0);
    uint64_t total = 0;
    double maxMs = 0;
    void Add(double ms);
    double Percentile(double p) const;  // ms
    void Clear();
};

// Traffic and process figures since the host started, for the summary line and load tests.
struct ServerHostStats {
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t packetsSent = 0;
    uint64_t packetsReceived = 0;
    size_t peakQueuedBytes = 0;  // largest reliable backlog of one peer, as last measured
    uint64_t halfOpenExpired = 0;
    uint64_t stalledDrops = 0;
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
    // Since the last summary line.
    const TickLateness& Lateness() const { return lateness; }
    // One line about rooms, players and traffic since the previous call.
    std::string SummaryLine();

    // ServerTransport
    void Send(PeerId peer, std::span<const uint8_t> bytes, bool reliable) override;
    void SendMany(std::span<const PeerId> peers, std::span<const uint8_t> bytes,
                  bool reliable) override;
    void Disconnect(PeerId peer, DisconnectCause cause) override;
    void DisconnectNow(PeerId peer, DisconnectCause cause) override;
    size_t QueuedBytes(PeerId peer) override;

    // Bytes of incomplete incoming messages held for all peers, as of the last datagram read.
    size_t BufferedIncomingBytes() const { return bufferedIncoming; }
    // Transport slots ENet currently walks, and how many it could.
    size_t SlotWindow() const;
    size_t SlotCapacity() const { return slotCapacity; }

private:
    struct Slot {
        ENetPeer* peer = nullptr;
        size_t queued = 0;  // estimate: exact at the last walk plus what was sent since
        size_t queuedAtWalk = 0;
    };
    struct HalfOpen {
        uint32_t connectId = 0;
        double since = 0;
    };

    static int Intercept(ENetHost* host, ENetEvent* event);
    int OnDatagram();
    void SweepPeers(double now);
    void EnforceIncomingBudget(bool recount);
    void ResizeSlotWindow(size_t highestInUse);
    double StampArrival();
    bool DatagramWaiting() const;
    // False when the budget ran out with datagrams still waiting.
    bool Drain(double budgetSeconds = 1e9);
    void HandleEvent(::ENetEvent& ev);
    void CollectCounters();
    double Now() const;

    ServerHostConfig config;
    EnetLibrary enet;
    std::unique_ptr<RoomServer> server;
    ENetHost* host = nullptr;
    uint16_t boundPort = 0;
    std::unordered_map<PeerId, Slot> peers;
    // Per ENet peer slot, in order: when datagrams reached the socket and how many messages each
    // completes. ENet reads up to 256 datagrams before it hands out their messages, so the
    // messages are matched to their datagrams in order; emptied after every drain.
    struct Arrival {
        double at;
        uint32_t messages;
    };
    std::vector<std::deque<Arrival>> arrivals;
    std::vector<size_t> arrivalSlots;  // slots with entries
    std::vector<HalfOpen> halfOpen;    // per ENet peer slot
    size_t slotCapacity = 0;
    static constexpr uint32_t STAMP_EVERY = 16;
    uint32_t datagramsSinceStamp = 0;
    double lastStamp = 0;
    double nextSweep = 0;
    size_t bufferedIncoming = 0;
    ENetPeer* lastDatagramPeer = nullptr;  // its waiting data before ENet took the datagram in
    size_t lastDatagramWaiting = 0;
    std::vector<std::pair<size_t, uint32_t>> oversized;  // peer slot, message size: to drop
    PeerId nextPeerId = 1;
    ServerHostStats stats;
    TickLateness lateness;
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
